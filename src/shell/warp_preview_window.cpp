#include "warp_preview_window.h"

#include <QCloseEvent>
#include <QPainter>
#include <algorithm>

#include "beside_main_window.h"

namespace korvel2 {

namespace {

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
  const std::optional<BesideMainWindow> beside = BesideMainWindow::around(m_mainWindow, *this);
  if (!beside) {
    return;
  }
  // The side that shows the preview largest, shrunk to fit it if need be.
  double bestScale = 0.0;
  std::optional<Qt::Edge> best;
  for (const Qt::Edge side : {Qt::RightEdge, Qt::LeftEdge, Qt::BottomEdge, Qt::TopEdge}) {
    const QSize room = beside->room(side);
    const double scale = std::min({1.0, double(room.width()) / width(),
                                   double(room.height()) / height()});
    if (scale > bestScale) {
      bestScale = scale;
      best = side;
    }
  }
  if (!best || bestScale < kSmallestScaleBeside) {
    beside->placeInScreenCorner(*this);
    return;
  }
  resize(size() * bestScale);
  beside->placeOn(*this, *best);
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
