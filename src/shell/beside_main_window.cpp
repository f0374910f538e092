#include "beside_main_window.h"

#include <QScreen>
#include <QWidget>

namespace korvel2 {

void placeBesideMainWindow(QWidget& mainWindow, QWidget& window, PlacementRequest request) {
  const QScreen* screen = mainWindow.screen();
  if (screen == nullptr) {
    return;
  }
  const QRect main = mainWindow.frameGeometry();
  // The frame the window system adds around a client area, as the main window has it: the new
  // window has not been shown yet, so its own is not known.
  const QSize frame = main.size() - mainWindow.size();
  std::vector<QRect> others;
  for (const QWidget* other : mainWindow.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (other != &window && other->isWindow() && other->isVisible()) {
      others.push_back(other->frameGeometry());
    }
  }
  request.wanted += frame;
  request.minimum += frame;
  if (!request.roomLeftFor.isEmpty()) {
    request.roomLeftFor += frame;
  }
  const Placement placement =
      placeBesideMain(screen->availableGeometry(), main, others, request);
  if (placement.main != main) {
    mainWindow.move(placement.main.topLeft());
  }
  window.resize(placement.window.size() - frame);
  window.move(placement.window.topLeft());
}

bool isOpenBesideMainWindow(const QWidget& mainWindow, const QString& objectName) {
  const auto* window = mainWindow.findChild<QWidget*>(objectName, Qt::FindDirectChildrenOnly);
  return window != nullptr && window->isVisible();
}

}  // namespace korvel2
