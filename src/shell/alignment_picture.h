// The camera picture of the Auto Align window: a grey camera picture scaled to fit (never
// stretched), with what an alignment found drawn over it in camera pixels: a mark per cursor
// sighting, the check's residuals as short lines from where a point should be seen towards where
// it was seen (lengthened by kResidualMagnification, so sub-pixel errors show), the wall's
// rectangle, and the corners the user clicked.
//
// Clicking four corners of the wall on the picture picks the wall: the rectangle they span is
// handed on with wallPicked(), and the next click starts a new set of four.
#pragma once

#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <optional>
#include <vector>

namespace korvel2::align {
struct GreyImage;
}

namespace korvel2 {

// A camera picture as an image to draw.
QImage greyPicture(const align::GreyImage& grey);

class AlignmentPicture : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kResidualMagnification = 10.0;
  static constexpr int kCornersToClick = 4;

  explicit AlignmentPicture(QWidget* parent = nullptr);

  // A new picture (grey, camera pixels); the marks of an earlier run go with the old one.
  void setPicture(QImage picture);
  void setSightings(std::vector<QPointF> cameraPoints);
  // Each line runs from where the point should be seen to where it was seen, in camera pixels;
  // it is drawn kResidualMagnification times as long.
  void setResiduals(std::vector<QLineF> expectedToSeen);
  void setWall(std::optional<QRectF> wall);
  void clearMarks();

  bool hasPicture() const { return !m_picture.isNull(); }
  QSize pictureSize() const { return m_picture.size(); }
  int sightingCount() const { return static_cast<int>(m_sightings.size()); }
  int residualCount() const { return static_cast<int>(m_residuals.size()); }
  int cornersClicked() const { return static_cast<int>(m_clicks.size()); }
  // Where camera pixel `camera` lies on the widget (for the window's tests and for drawing).
  QPointF widgetPoint(QPointF camera) const;

  QSize sizeHint() const override { return {480, 270}; }

 signals:
  // The rectangle spanned by the four corners the user clicked, in camera pixels.
  void wallPicked(QRectF wall);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // Where the picture lies on the widget, and its scale (widget pixels per camera pixel).
  QRectF pictureArea() const;
  double scale() const;
  QPointF cameraPoint(QPointF widget) const;

  QImage m_picture;
  std::vector<QPointF> m_sightings;
  std::vector<QLineF> m_residuals;
  std::optional<QRectF> m_wall;
  std::vector<QPointF> m_clicks;
};

}  // namespace korvel2
