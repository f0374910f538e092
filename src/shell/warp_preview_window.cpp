#include "warp_preview_window.h"

#include <QCloseEvent>
#include <QPainter>
#include <algorithm>

#include "beside_main_window.h"

namespace korvel2 {

namespace {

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
    // A picture: it keeps its proportions, preferring the right side where it is read beside
    // the warp page's arrows; it leaves the projector view room unless that is open already.
    const bool viewOpen =
        isOpenBesideMainWindow(m_mainWindow, QStringLiteral("ProjectorViewWindow"));
    placeBesideMainWindow(m_mainWindow, *this,
                          {size(), kSmallestPreviewBeside, true,
                           {Qt::RightEdge, Qt::LeftEdge, Qt::BottomEdge, Qt::TopEdge},
                           viewOpen ? QSize() : kSmallestProjectorViewBeside});
  }
  show();
  raise();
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
