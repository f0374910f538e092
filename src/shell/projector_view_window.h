// The projector view as the user sees it: a resizable window beside the main window that shows
// what the box outputs, computed from the tables and settings it received. It shows the current
// channel, or every channel the box has side by side as a wall, with the warp preview's grid as
// an overlay on request, and a "?" for what is exact and what is a model. Frames are rendered on
// a thread of their own at the window's size (view::RenderWorker), so a held arrow key on the
// warp page never waits for the view.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "projector_canvas.h"

class QCheckBox;
class QLabel;
class QMessageBox;
class QRadioButton;

namespace korvel2::view {
class BoxOutputSource;
class RenderWorker;
}  // namespace korvel2::view

namespace korvel2 {

// What the view reads, each time it draws.
struct ProjectorViewInputs {
  view::BoxOutputSource& boxOutput;
  std::function<int()> currentChannel;
  ProjectorCanvas::OverlayScene gridOverlay;
};

class ProjectorViewWindow : public QWidget {
  Q_OBJECT

 public:
  // A tool window of `mainWindow`, so it stays in front of it.
  ProjectorViewWindow(QWidget& mainWindow, ProjectorViewInputs inputs);
  ~ProjectorViewWindow() override;

  // Draws the view anew once the running handler is over, from the box's output as it is then;
  // further calls before that add nothing. Nothing is drawn while the window is hidden.
  void scheduleRefresh();
  // Shows the window; the first time beside the main window, where the screen has room.
  void open();

  // --- For the window's tests ---------------------------------------------------------------
  ProjectorCanvas& canvas() const { return *m_canvas; }
  // How often the view asked for a frame (each took a snapshot of the box's output), and how
  // many frames it has shown (a request that would draw the same frame draws nothing).
  int refreshCount() const { return m_refreshCount; }
  int framesShown() const { return m_framesShown; }
  // True when no refresh is scheduled and no frame is being drawn or waits to be shown.
  bool settled() const;

 signals:
  // The user closed the window.
  void closed();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void refresh();
  void takeFrame();
  void showHelp();

  QWidget& m_mainWindow;
  ProjectorViewInputs m_inputs;
  QRadioButton* m_showChannel = nullptr;
  QRadioButton* m_showWall = nullptr;
  QCheckBox* m_gridOverlay = nullptr;
  ProjectorCanvas* m_canvas = nullptr;
  QLabel* m_status = nullptr;
  QPointer<QMessageBox> m_help;
  std::unique_ptr<view::RenderWorker> m_worker;
  bool m_refreshScheduled = false;
  bool m_placed = false;
  int m_refreshCount = 0;
  int m_framesShown = 0;
};

}  // namespace korvel2
