#include "warp_preview_window.h"

#include <QCloseEvent>
#include <QPainter>
#include <QScreen>

namespace korvel2 {

namespace {

// Room kept between the main window and the preview.
constexpr int kGap = 8;
constexpr QSize kMinimumSize{240, 150};

}  // namespace

WarpPreviewWindow::WarpPreviewWindow(QWidget& mainWindow)
    : QWidget(&mainWindow, Qt::Tool), m_mainWindow(mainWindow) {
  setObjectName(QStringLiteral("WarpPreviewWindow"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(kMinimumSize);
  resize(kPreviewImageSize);
}

void WarpPreviewWindow::showScene(const std::optional<WarpPreviewScene>& scene, int channel) {
  m_scene = scene;
  setWindowTitle(tr("Warp Preview CH %1").arg(channel + 1));
  update();
}

void WarpPreviewWindow::open() {
  if (!m_placed) {
    m_placed = true;
    placeBesideMainWindow();
  }
  show();
  raise();
}

void WarpPreviewWindow::placeBesideMainWindow() {
  const QScreen* screen = m_mainWindow.screen();
  if (screen == nullptr) {
    return;
  }
  const QRect free = screen->availableGeometry();
  const QRect main = m_mainWindow.frameGeometry();
  // The frame the window system adds around the client area, as the main window has it.
  const QSize frame = main.size() - m_mainWindow.size();
  const QSize outer = size() + frame;
  const QList<QPoint> places = {
      {main.right() + 1 + kGap, main.top()},                 // right of the main window
      {main.left() - kGap - outer.width(), main.top()},      // left of it
      {main.left(), main.bottom() + 1 + kGap},               // below it
      {main.left(), main.top() - kGap - outer.height()},     // above it
  };
  for (const QPoint& place : places) {
    if (free.contains(QRect(place, outer))) {
      move(place);
      return;
    }
  }
  // No side has room: the bottom right of the screen, where it covers the least of the pages.
  move(free.right() + 1 - outer.width(), free.bottom() + 1 - outer.height());
}

void WarpPreviewWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (m_scene) {
    paintWarpPreview(painter, previewAreaOf(size()), *m_scene);
  }
}

void WarpPreviewWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  emit closed();
}

}  // namespace korvel2
