// The warp preview as the user sees it. The main window's client area is fixed and has no room
// for the preview image, so the preview gets a window of its own beside the main window: it
// shows the current channel's preview at whatever size the user gives it and is redrawn with
// the preview image after every change of the grid.
#pragma once

#include <QWidget>
#include <optional>

#include "warp_preview.h"

namespace korvel2 {

class WarpPreviewWindow : public QWidget {
  Q_OBJECT

 public:
  // A tool window of `mainWindow`, so it stays in front of it.
  explicit WarpPreviewWindow(QWidget& mainWindow);

  // The scene of `channel` (0..3), drawn at once if the window shows; none for a channel
  // without a grid.
  void showScene(const std::optional<WarpPreviewScene>& scene, int channel);
  // Shows the window; the first time beside the main window, where the screen has room.
  void open();

 signals:
  // The user closed the window.
  void closed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:

  QWidget& m_mainWindow;
  std::optional<WarpPreviewScene> m_scene;
  bool m_placed = false;
};

}  // namespace korvel2
