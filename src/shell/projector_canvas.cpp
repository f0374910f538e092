/*
 * Paints the frames the render worker produces. A frame's layout places each channel's picture in
 * device pixels, and pictureRect() divides by the device pixel ratio to get widget coordinates,
 * which paintChannel() and overlayTarget() both use. paintEvent() fills the whole widget first,
 * then draws either the message or every placed channel with its outline and caption, and finally
 * the grid overlay over the current channel. renderArea() gives the owner the device-pixel size a
 * frame should be rendered for, and areaResized asks for a new frame whenever the widget's size
 * changes.
 */
#include "projector_canvas.h"

#include <QImage>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace korvel2 {

namespace {

// Around the pictures: dark, but not black, since black in a picture means "no source here".
const QColor kBackground(0x1E, 0x26, 0x30);
const QColor kOutline(0x80, 0x88, 0x90);
const QColor kCurrentOutline(0xFF, 0xB0, 0x20);
// Room above and below a picture's caption.
constexpr int kCaptionMargin = 3;

// The picture's pixels as an image, without copying them; valid while the frame lives.
QImage imageOf(const view::Picture& picture) {
  // The stride is four bytes per pixel with no row padding, so the image only points into the
  // frame's buffer, which paintChannel() uses within a single paint.
  return QImage(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width,
                picture.height, static_cast<qsizetype>(picture.width) * 4, QImage::Format_RGB32);
}

}  // namespace

ProjectorCanvas::ProjectorCanvas(OverlayScene overlayScene, QWidget* parent)
    : QWidget(parent), m_overlayScene(std::move(overlayScene)) {
  setObjectName(QStringLiteral("ProjectorCanvas"));
  // paintEvent() always fills rect() first, so Qt does not need to clear the widget before each
  // paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ProjectorCanvas::showFrame(view::ViewFrame frame) {
  m_frame = std::move(frame);
  update();
}

void ProjectorCanvas::setMessage(const QString& message) {
  m_message = message;
  update();
}

void ProjectorCanvas::setGridOverlay(bool on) {
  m_gridOverlay = on;
  update();
}

int ProjectorCanvas::captionHeight() const {
  return fontMetrics().height() + 2 * kCaptionMargin;
}

// The caption line is taken off in logical pixels before scaling and is clamped at 0. For example,
// an 800 x 500 widget with a 20-pixel caption at ratio 1.5 gives 1200 x 720.
QSize ProjectorCanvas::renderArea() const {
  const qreal ratio = devicePixelRatioF();
  return {static_cast<int>(std::floor(width() * ratio)),
          static_cast<int>(std::floor(std::max(0, height() - captionHeight()) * ratio))};
}

QRectF ProjectorCanvas::pictureRect(int channel) const {
  if (!m_frame) {
    return {};
  }
  // Layout places are in device pixels. At ratio 2, a place at x 400 that is 1920 wide lies at x
  // 200 and is 960 wide in widget coordinates.
  const qreal ratio = devicePixelRatioF();
  for (const view::ChannelPlace& place : m_frame->layout.places) {
    if (place.channel == channel) {
      return {place.x / ratio, place.y / ratio, place.size.width / ratio,
              place.size.height / ratio};
    }
  }
  return {};
}

QRectF ProjectorCanvas::overlayTarget(int channel) const {
  const QRectF picture = pictureRect(channel);
  if (picture.isEmpty()) {
    return {};
  }
  // The output resolution is scaled down to the preview frame. For example, a picture 960 wide
  // showing a 3840-wide output gives a target 960 * 1920 / 3840 = 480 wide.
  const link::Resolution output = m_frame->outputResolution.at(static_cast<std::size_t>(channel));
  return {picture.topLeft(), QSizeF(picture.width() * kPreviewFrameWidth / output.width,
                                    picture.height() * kPreviewFrameHeight / output.height)};
}

void ProjectorCanvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  emit areaResized();
}

void ProjectorCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBackground);
  // This covers both cases with nothing to draw: before the first frame arrives, and when a frame
  // places no picture.
  if (!m_frame || m_frame->layout.places.empty()) {
    painter.setPen(Qt::white);
    painter.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap,
                     m_message);
    return;
  }
  for (const view::ChannelPlace& place : m_frame->layout.places) {
    paintChannel(painter, place);
  }
  if (m_gridOverlay && m_overlayScene) {
    const QRectF target = overlayTarget(m_frame->currentChannel);
    // The scene is fetched at every paint, so toggling the overlay or editing the grid needs no
    // new frame.
    const std::optional<WarpPreviewScene> scene = m_overlayScene();
    if (!target.isEmpty() && scene) {
      paintWarpPreview(painter, target, *scene);
    }
  }
}

void ProjectorCanvas::paintChannel(QPainter& painter, const view::ChannelPlace& place) {
  const view::Picture& picture = m_frame->pictures.at(static_cast<std::size_t>(place.channel));
  const QRectF where = pictureRect(place.channel);
  QImage image = imageOf(picture);
  // The image's pixels are device pixels, so it is drawn at its logical size one pixel to one
  // pixel, with no rescaling.
  image.setDevicePixelRatio(devicePixelRatioF());
  painter.drawImage(where.topLeft(), image);

  // The outline lies just outside the picture, so it hides none of its pixels.
  const bool current =
      m_frame->shows == view::ViewShows::Wall && place.channel == m_frame->currentChannel;
  painter.setPen(QPen(current ? kCurrentOutline : kOutline, 0));
  painter.setBrush(Qt::NoBrush);
  // The pen width is 0, which makes it a one-pixel cosmetic pen.
  painter.drawRect(where.adjusted(-1, -1, 0, 0));

  // The caption goes under the picture, so it covers nothing of what the channel shows.
  const QRectF caption(where.left(), where.bottom() + 1, where.width(), captionHeight());
  painter.setPen(current ? kCurrentOutline : Qt::white);
  painter.drawText(caption, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                   tr("CH %1").arg(place.channel + 1));
}

}  // namespace korvel2
