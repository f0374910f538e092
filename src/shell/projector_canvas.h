// The drawing area of the projector view: each channel's picture where the frame's layout puts
// it, outlined and named underneath (on a wall the current channel stands out), and, when the
// grid overlay is on, the warp preview's drawing of the current channel's grid over its picture.
#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "view/render_worker.h"
#include "warp_preview.h"

namespace korvel2 {

class ProjectorCanvas : public QWidget {
  Q_OBJECT

 public:
  // What the overlay draws: the current channel's preview scene, none for a channel without a
  // grid. Asked at every paint, so the overlay always shows the grid as it is.
  using OverlayScene = std::function<std::optional<WarpPreviewScene>()>;

  explicit ProjectorCanvas(OverlayScene overlayScene, QWidget* parent = nullptr);

  void showFrame(view::ViewFrame frame);
  const std::optional<view::ViewFrame>& frame() const { return m_frame; }
  // Shown in the middle of the area while the frame places no picture.
  void setMessage(const QString& message);

  void setGridOverlay(bool on);
  bool gridOverlay() const { return m_gridOverlay; }

  // The area the pictures may take, in device pixels: the size a frame is rendered for. It
  // leaves a line at the bottom for the pictures' captions.
  QSize renderArea() const;
  // Where `channel`'s picture lies, in widget coordinates; empty when the frame does not show it.
  QRectF pictureRect(int channel) const;
  // The rectangle that stands for the warp preview's 1920 x 1080 frame on `channel`'s picture,
  // so that a grid point at output pixel (X, Y) lands on the picture pixel showing it.
  QRectF overlayTarget(int channel) const;

 signals:
  // The drawing area changed size: the frame should be rendered anew for it.
  void areaResized();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void paintChannel(QPainter& painter, const view::ChannelPlace& place);
  int captionHeight() const;

  OverlayScene m_overlayScene;
  std::optional<view::ViewFrame> m_frame;
  QString m_message;
  bool m_gridOverlay = false;
};

}  // namespace korvel2
