#include "warp_preview_window.h"

#include <QCloseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

namespace korvel2 {

namespace {

// Room kept between the main window and the preview.
constexpr int kGap = 8;
constexpr QSize kMinimumSize{240, 150};
// Beside the main window the preview may shrink to this part of its size; smaller than that,
// it is better shown whole over a corner of the main window.
constexpr double kSmallestScaleBeside = 0.6;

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
  struct Side {
    Qt::Edge edge;
    QRect room;
  };
  const Side sides[] = {
      {Qt::RightEdge, QRect(QPoint(main.right() + 1 + kGap, free.top()), free.bottomRight())},
      {Qt::LeftEdge, QRect(free.topLeft(), QPoint(main.left() - 1 - kGap, free.bottom()))},
      {Qt::BottomEdge, QRect(QPoint(free.left(), main.bottom() + 1 + kGap), free.bottomRight())},
      {Qt::TopEdge, QRect(free.topLeft(), QPoint(free.right(), main.top() - 1 - kGap))},
  };
  // The side that shows the preview largest, shrunk to fit it if need be.
  double bestScale = 0.0;
  const Side* best = nullptr;
  for (const Side& side : sides) {
    const double scale = std::min({1.0, double(side.room.width() - frame.width()) / width(),
                                   double(side.room.height() - frame.height()) / height()});
    if (scale > bestScale) {
      bestScale = scale;
      best = &side;
    }
  }
  if (best == nullptr || bestScale < kSmallestScaleBeside) {
    // No side has room enough: the bottom right of the screen, over the main window's frame
    // column rather than its pages.
    const QSize outer = size() + frame;
    move(free.right() + 1 - outer.width(), free.bottom() + 1 - outer.height());
    return;
  }
  resize(size() * bestScale);
  // Against the main window, and level with it as far as the side allows.
  const QSize outer = size() + frame;
  const QRect& room = best->room;
  const int x = best->edge == Qt::RightEdge ? room.left()
                : best->edge == Qt::LeftEdge
                    ? room.right() + 1 - outer.width()
                    : std::clamp(main.left(), room.left(), room.right() + 1 - outer.width());
  const int y = best->edge == Qt::BottomEdge ? room.top()
                : best->edge == Qt::TopEdge
                    ? room.bottom() + 1 - outer.height()
                    : std::clamp(main.top(), room.top(), room.bottom() + 1 - outer.height());
  move(x, y);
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
