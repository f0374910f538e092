/*
 * Draws the Auto Align camera picture centred and scaled to fit with its aspect kept, and overlays
 * sightings, magnified residuals, the wall rectangle and clicked corners. All marks are stored in
 * camera pixels and mapped to widget pixels only while painting. pictureArea(), scale(),
 * widgetPoint() and cameraPoint() share one mapping, so marks and clicks stay on the same camera
 * pixels after a resize. Mouse presses collect clamped corner clicks and emit wallPicked() once
 * four are in.
 */
#include "alignment_picture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "align/camera.h"

namespace korvel2 {

// Copies row by row because a QImage scan line can be padded past width bytes; the grey pixels are
// read as packed, width bytes per row.
QImage greyPicture(const align::GreyImage& grey) {
  QImage picture(grey.width, grey.height, QImage::Format_Grayscale8);
  for (int y = 0; y < grey.height; ++y) {
    std::copy_n(grey.pixels.begin() + static_cast<std::ptrdiff_t>(y) * grey.width, grey.width,
                picture.scanLine(y));
  }
  return picture;
}

AlignmentPicture::AlignmentPicture(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("AlignmentPicture"));
  setMinimumSize(240, 135);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setCursor(Qt::CrossCursor);
}

// clearMarks() also drops clicked corners, so a half-done set of four does not carry over to a new
// picture; the wall rectangle stays.
void AlignmentPicture::setPicture(QImage picture) {
  m_picture = std::move(picture);
  clearMarks();
}

void AlignmentPicture::setSightings(std::vector<QPointF> cameraPoints) {
  m_sightings = std::move(cameraPoints);
  update();
}

void AlignmentPicture::setResiduals(std::vector<QLineF> expectedToSeen) {
  m_residuals = std::move(expectedToSeen);
  update();
}

void AlignmentPicture::setWall(std::optional<QRectF> wall) {
  m_wall = wall;
  update();
}

void AlignmentPicture::clearMarks() {
  m_sightings.clear();
  m_residuals.clear();
  m_clicks.clear();
  update();
}

QRectF AlignmentPicture::pictureArea() const {
  if (m_picture.isNull()) {
    return {};
  }
  const double factor = scale();
  const QSizeF shown(m_picture.width() * factor, m_picture.height() * factor);
  // For a 1280 x 720 picture in a 480 x 300 widget the scale is min(0.375, 0.4167) = 0.375, giving
  // a 480 x 270 area with its top left at (0, 15).
  return {QPointF((width() - shown.width()) / 2.0, (height() - shown.height()) / 2.0), shown};
}

double AlignmentPicture::scale() const {
  if (m_picture.isNull()) {
    return 1.0;
  }
  // The smaller ratio keeps the whole picture visible without stretching; an empty picture gets 1,
  // so cameraPoint() never divides by zero.
  return std::min(static_cast<double>(width()) / m_picture.width(),
                  static_cast<double>(height()) / m_picture.height());
}

QPointF AlignmentPicture::widgetPoint(QPointF camera) const {
  // Camera pixel (x, y) is the centre of the pixel square [x, x + 1) x [y, y + 1).
  return pictureArea().topLeft() + (camera + QPointF(0.5, 0.5)) * scale();
}

QPointF AlignmentPicture::cameraPoint(QPointF widget) const {
  // Inverse of widgetPoint(): with scale 0.5 and the picture at (0, 15), widget point (10, 20)
  // gives (10 / 0.5 - 0.5, 5 / 0.5 - 0.5) = (19.5, 9.5).
  return (widget - pictureArea().topLeft()) / scale() - QPointF(0.5, 0.5);
}

void AlignmentPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Dark));
  if (m_picture.isNull()) {
    painter.setPen(palette().color(QPalette::BrightText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                     tr("No camera picture yet: Take picture or Run."));
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(pictureArea(), m_picture);
  painter.setRenderHint(QPainter::Antialiasing);

  if (m_wall) {
    painter.setPen(QPen(QColor(255, 200, 0), 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(widgetPoint(m_wall->topLeft()), widgetPoint(m_wall->bottomRight())));
  }
  // A small cross per sighting: visible on a bright wall and a dark room alike.
  painter.setPen(QPen(QColor(0, 220, 80), 1.5));
  constexpr double kArm = 3.0;
  for (const QPointF& sighting : m_sightings) {
    const QPointF at = widgetPoint(sighting);
    painter.drawLine(at - QPointF(kArm, 0), at + QPointF(kArm, 0));
    painter.drawLine(at - QPointF(0, kArm), at + QPointF(0, kArm));
  }
  painter.setPen(QPen(QColor(255, 60, 60), 1.5));
  for (const QLineF& residual : m_residuals) {
    const QPointF from = residual.p1();
    // Only the drawn length grows, measured from the expected point: a 0.3 px residual is drawn 3
    // camera pixels long, and the small circle marks its expected end.
    const QPointF to = from + (residual.p2() - from) * kResidualMagnification;
    painter.drawLine(widgetPoint(from), widgetPoint(to));
    painter.drawEllipse(widgetPoint(from), 1.5, 1.5);
  }
  painter.setPen(QPen(QColor(0, 160, 255), 2));
  for (const QPointF& click : m_clicks) {
    painter.drawEllipse(widgetPoint(click), 4.0, 4.0);
  }
  if (!m_residuals.empty()) {
    const QString legend = tr("Residuals drawn x%1").arg(kResidualMagnification);
    const QRectF box = painter.fontMetrics().boundingRect(legend).adjusted(-4, -2, 4, 2);
    const QRectF placed = box.translated(pictureArea().topLeft() - box.topLeft() + QPointF(4, 4));
    painter.fillRect(placed, QColor(0, 0, 0, 160));
    painter.setPen(Qt::white);
    painter.drawText(placed, Qt::AlignCenter, legend);
  }
}

void AlignmentPicture::mousePressEvent(QMouseEvent* event) {
  if (m_picture.isNull() || event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  if (static_cast<int>(m_clicks.size()) == kCornersToClick) {
    m_clicks.clear();
  }
  const QPointF clicked = cameraPoint(event->position());
  // Clamping puts clicks made in the bands beside the picture on its nearest edge pixel.
  m_clicks.push_back(QPointF(std::clamp(clicked.x(), 0.0, m_picture.width() - 1.0),
                             std::clamp(clicked.y(), 0.0, m_picture.height() - 1.0)));
  update();
  if (static_cast<int>(m_clicks.size()) == kCornersToClick) {
    // The rectangle spans the extremes of all four clicks, so the corners can be clicked in any
    // order and need not form an exact rectangle.
    QPointF least = m_clicks.front();
    QPointF most = least;
    for (const QPointF& click : m_clicks) {
      least = QPointF(std::min(least.x(), click.x()), std::min(least.y(), click.y()));
      most = QPointF(std::max(most.x(), click.x()), std::max(most.y(), click.y()));
    }
    emit wallPicked(QRectF(least, most));
  }
}

}  // namespace korvel2
