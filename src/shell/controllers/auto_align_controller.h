// Camera alignment from the window: the "Auto Align…" button on the warp page opens the Auto
// Align window, and this controller does what its buttons ask: opens the chosen camera (a V4L2
// camera, or the simulated camera on a scene file looking at the box's output), takes a picture,
// runs the alignment against the connected box and applies the solution.
//
// While a run goes on, the run alone talks to the box: the main window is held (disabled), the
// Auto Align window keeps its Cancel, and the link's time-outs go to the run. Afterwards the
// current page shows its cursor and pattern on the box again. Apply loads the solved job through
// the window's job loader, as Load Setting loads a job file: progress, one undo step per channel
// and the box's session kept.
#pragma once

#include <QPointer>
#include <memory>
#include <optional>

#include "align/camera.h"
#include "alignment_cameras.h"
#include "auto_align_window.h"
#include "feature_controller.h"
#include "job/job.h"

namespace korvel2::alignment {
class AlignmentRun;
class CameraWorker;
struct AlignmentOutcome;
}  // namespace korvel2::alignment

namespace korvel2::view {
class BoxOutputSource;
}

namespace korvel2 {

class JobLoader;
class WarpAdjustPage;

class AutoAlignController : public FeatureController {
  Q_OBJECT

 public:
  // `boxOutput` is what the simulated camera looks at; it and `jobLoader` must outlive the
  // controller.
  AutoAlignController(WindowContext& context, WarpAdjustPage& page,
                      view::BoxOutputSource& boxOutput, JobLoader& jobLoader, QObject* parent);
  ~AutoAlignController() override;

  void exchangeTimedOut(std::string_view exchange) override;

  // Opens the Auto Align window (BtnAutoAlign).
  void BtnAutoAlignClick();

  // The window once it has been opened.
  AutoAlignWindow* autoAlignWindow() const { return m_window; }
  bool running() const { return m_run != nullptr; }
  bool takingPicture() const { return m_pictureWorker != nullptr && m_pictureWanted; }

 private:
  void sceneChosen(const QString& path);
  // Lets go of the camera (the user picked another one, or another scene).
  void dropCamera();
  // The chosen camera, opened on first use; null with the reason shown in the window.
  align::Camera* camera();
  void takePicture();
  void pictureTaken(std::optional<align::GreyImage> picture, const QString& problem);
  void run();
  void cancel();
  void runFinished(const alignment::AlignmentOutcome& outcome);
  void apply();
  // Disables the main window (every control of it) while the run talks to the box; the Auto
  // Align window stays usable for Cancel.
  void holdMainWindow(bool hold);

  WarpAdjustPage& m_page;
  view::BoxOutputSource& m_boxOutput;
  JobLoader& m_jobLoader;
  QPointer<AutoAlignWindow> m_window;

  SceneHandle m_scene;
  // The worker uses the camera on its own thread: it goes first.
  std::unique_ptr<align::Camera> m_camera;
  std::unique_ptr<alignment::CameraWorker> m_pictureWorker;
  bool m_pictureWanted = false;
  std::unique_ptr<alignment::AlignmentRun> m_run;
  std::optional<job::Job> m_solution;
};

}  // namespace korvel2
