// The projector view: the "Projector View" button on the warp page opens a window that shows
// what the box outputs (the current channel, or every channel as a wall), drawn again whenever
// the box's output may have changed: after each applied transfer or command the box-output
// source reports, after a channel switch, a page change, a new output size and a disconnect.
#pragma once

#include <QPointer>

#include "feature_controller.h"
#include "projector_view_window.h"

namespace korvel2::view {
class BoxOutputSource;
}

namespace korvel2 {

class WarpAdjustPage;

class ProjectorViewController : public FeatureController {
  Q_OBJECT

 public:
  // `boxOutput` is where the view reads the box's output; it must outlive the controller, which
  // is its change listener while it lives.
  ProjectorViewController(WindowContext& context, WarpAdjustPage& page,
                          view::BoxOutputSource& boxOutput, QObject* parent);
  ~ProjectorViewController() override;

  void showChannel() override;
  void pageShown(int page) override;
  void disconnected() override;
  void gridLaidOut() override;

  // Opens or closes the projector view (BtnProjectorView).
  void BtnProjectorViewClick(bool open);

  // The view's window once it has been opened.
  ProjectorViewWindow* projectorView() const { return m_window; }

 private:
  void refreshView();

  WarpAdjustPage& m_page;
  view::BoxOutputSource& m_boxOutput;
  QPointer<ProjectorViewWindow> m_window;
};

}  // namespace korvel2
