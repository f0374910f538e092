/*
 * Carries out what the Auto Align window asks for. The window is created on the first button click
 * and then reused, and its signals lead to scene choice, camera opening, picture taking, runs,
 * cancelling and applying. The camera is opened lazily and dropped whenever the scene or camera
 * choice changes. A single picture worker with the m_pictureWanted flag allows one capture at a
 * time. m_run exists only while a run lasts, and m_solution keeps the solved job until Apply sends
 * it. Callbacks from the worker thread and from inside the run are queued back onto this object's
 * thread before they touch any state.
 */
#include "controllers/auto_align_controller.h"

#include <QImage>
#include <QPushButton>

#include "alignment/alignment_run.h"
#include "alignment/camera_worker.h"
#include "alignment_picture.h"
#include "alignment_cameras.h"
#include "auto_align_window.h"
#include "job/job_state.h"
#include "job/job_upload.h"
#include "job_loader.h"
#include "link/device_link.h"
#include "warp/warp_model.h"
#include "warp_adjust_page.h"

namespace korvel2 {

AutoAlignController::AutoAlignController(WindowContext& context, WarpAdjustPage& page,
                                         view::BoxOutputSource& boxOutput, JobLoader& jobLoader,
                                         QObject* parent)
    : FeatureController(context, parent),
      m_page(page),
      m_boxOutput(boxOutput),
      m_jobLoader(jobLoader) {
  connect(m_page.ui.BtnAutoAlign, &QPushButton::clicked, this,
          &AutoAlignController::BtnAutoAlignClick);
}

AutoAlignController::~AutoAlignController() {
  // A run still going stops where it is: the window and its link are going away.
  m_run.reset();
  // The picture worker goes before m_camera, which is a member destroyed after this body runs,
  // since the worker uses the camera on its own thread. m_window is a QPointer, so if the window
  // was already destroyed this deletes null, which does nothing.
  m_pictureWorker.reset();
  delete m_window;
}

void AutoAlignController::exchangeTimedOut(std::string_view exchange) {
  // Time-outs reach the run only while one exists; at other times they are ignored here.
  if (m_run) {
    m_run->exchangeTimedOut(exchange);
  }
}

void AutoAlignController::BtnAutoAlignClick() {
  // Creating the window only once means later clicks just reopen it, and its signals are never
  // connected twice.
  if (!m_window) {
    m_window = new AutoAlignWindow(*m_page.window(), availableCameras());
    connect(m_window, &AutoAlignWindow::cameraChanged, this, &AutoAlignController::dropCamera);
    connect(m_window, &AutoAlignWindow::sceneChosen, this, &AutoAlignController::sceneChosen);
    connect(m_window, &AutoAlignWindow::takePictureRequested, this,
            &AutoAlignController::takePicture);
    connect(m_window, &AutoAlignWindow::runRequested, this, &AutoAlignController::run);
    connect(m_window, &AutoAlignWindow::cancelRequested, this, &AutoAlignController::cancel);
    connect(m_window, &AutoAlignWindow::applyRequested, this, &AutoAlignController::apply);
  }
  m_window->open();
}

void AutoAlignController::sceneChosen(const QString& path) {
  auto scene = readScene(path);
  if (!scene) {
    // The scene in use (if any) stays.
    m_window->showMessage(
        tr("Scene %1 cannot be used: %2. Nothing was changed.")
            .arg(path, QString::fromStdString(scene.message())));
    return;
  }
  // Because the scene is read before anything is dropped, a scene that fails to load leaves both
  // the old scene and the old camera in place. A good scene drops the old camera, and camera()
  // reopens it with the new m_scene on next use.
  dropCamera();
  m_scene = std::move(scene.value());
  m_window->showSceneFile(path);
  m_window->showMessage(tr("Scene %1: %2.").arg(path, sceneSummary(*m_scene)));
}

void AutoAlignController::dropCamera() {
  // The worker is reset before the camera because it uses it. Clearing m_pictureWanted makes
  // pictureTaken ignore a picture that is still queued from the old worker.
  m_pictureWorker.reset();
  m_pictureWanted = false;
  m_camera.reset();
}

align::Camera* AutoAlignController::camera() {
  // A failed open leaves m_camera null, so the next call tries again with whatever camera the
  // window then shows.
  if (!m_camera) {
    const CameraChoice choice = m_window->camera();
    auto opened = openCamera(choice, m_scene, m_boxOutput);
    if (!opened) {
      m_window->showMessage(QString::fromStdString(opened.message()));
      return nullptr;
    }
    m_camera = std::move(opened.value());
  }
  return m_camera.get();
}

void AutoAlignController::takePicture() {
  // Only one capture runs at a time, and none while a run goes on, because the run uses the same
  // camera.
  if (m_pictureWanted || m_run) {
    return;
  }
  align::Camera* lens = camera();
  if (lens == nullptr) {
    return;
  }
  // The worker is kept for later pictures and goes away only when the camera is dropped or a run
  // starts.
  if (!m_pictureWorker) {
    m_pictureWorker = std::make_unique<alignment::CameraWorker>(*lens);
  }
  m_pictureWanted = true;
  m_window->showMessage(tr("Taking a picture…"));
  // The worker calls back on its own thread; the picture is shown on this one.
  m_pictureWorker->capture([this](std::optional<align::GreyImage> picture, std::string problem) {
    QMetaObject::invokeMethod(
        this,
        [this, picture = std::move(picture), problem = QString::fromStdString(problem)] {
          pictureTaken(picture, problem);
        },
        Qt::QueuedConnection);
  });
}

void AutoAlignController::pictureTaken(std::optional<align::GreyImage> picture,
                                       const QString& problem) {
  if (!m_pictureWanted) {
    return;  // the camera was dropped meanwhile
  }
  m_pictureWanted = false;
  if (!picture) {
    m_window->showMessage(tr("The camera gave no picture: %1").arg(problem));
    return;
  }
  m_window->showPicture(greyPicture(*picture));
  m_window->showMessage(
      tr("Click the wall's four corners on the picture, or type them into the fields."));
}

// Each check below shows its reason in the window and returns before anything is sent, so a
// refused run leaves every member as it was.
void AutoAlignController::run() {
  if (m_run) {
    return;
  }
  WindowContext& context = this->context();
  if (!context.Connected()) {
    m_window->showMessage(tr("Connect to the box first: the alignment shows cursors on it."));
    return;
  }
  if (m_jobLoader.running()) {
    m_window->showMessage(tr("A job is still being sent to the box. Run again when it is done."));
    return;
  }
  if (m_pictureWanted) {
    m_window->showMessage(tr("The camera is still taking a picture. Run again in a moment."));
    return;
  }
  const auto request = m_window->request();
  if (!request) {
    m_window->showMessage(QString::fromStdString(request.message()));
    return;
  }
  align::Camera* lens = camera();
  if (lens == nullptr) {
    return;
  }
  const align::WallRect& wall = request.value().layout.wall;
  // The test is strict. On a 1920 x 1080 camera, a wall with x1 = 1920 passes, while x1 = 1921 is
  // refused.
  if (wall.x1 > lens->width() || wall.y1 > lens->height()) {
    m_window->showMessage(tr("The wall's corners lie outside the camera's %1 x %2 picture.")
                              .arg(lens->width())
                              .arg(lens->height()));
    return;
  }
  // Not this picture worker's camera any more while the run uses it on the run's own worker.
  m_pictureWorker.reset();

  const unsigned boxChannels = context.window.ChannelMask();
  // This snapshot of the current warp, picture and uniformity, stamped with the box's serial,
  // firmware and time, is the base job the run works from.
  job::Job base = job::captureJob(context.warp, context.picture, context.uniformity, boxChannels,
                                  context.link.BoxSerial(), context.link.BoxFirmware(),
                                  job::currentUtcTime());
  alignment::AlignmentSettings settings;
  settings.layout = request.value().layout;
  settings.points = request.value().points;
  settings.verify = true;
  // The run does not send its result to the box; the solution waits in m_solution until the user
  // presses Apply.
  settings.applyWhenDone = false;
  // Dropping any earlier solution here means Apply cannot send a stale result while this run lasts
  // or after it fails.
  m_solution.reset();
  m_run = std::make_unique<alignment::AlignmentRun>(
      context.link, job::LinkTableSlots{context.warp.XTable, context.warp.YTable}, *lens,
      std::move(base), boxChannels, std::move(settings));
  m_run->onProgress([this](const alignment::AlignmentProgress& progress) {
    if (m_window) {
      // m_window is a QPointer and may already be null if the window was destroyed, hence the
      // test.
      m_window->showProgress(progress);
    }
  });
  m_run->onFinished([this](const alignment::AlignmentOutcome& outcome) {
    // Runs from inside the run: it is released once this handler has returned.
    QMetaObject::invokeMethod(
        this, [this, outcome] { runFinished(outcome); }, Qt::QueuedConnection);
  });
  context.window.AppendLog(tr("Auto Align: run started"));
  // The main window is held before the run starts, so no input from it can reach the box once the
  // run talks to it.
  holdMainWindow(true);
  m_window->showRunning(true);
  m_run->start();
}

void AutoAlignController::cancel() {
  if (m_run) {
    m_window->showMessage(tr("Cancelling: the box gets back what it showed…"));
    m_run->cancel();
  }
}

void AutoAlignController::runFinished(const alignment::AlignmentOutcome& outcome) {
  // This executes in the queued call, after the run's own finished handler has returned, so
  // releasing the run here is allowed.
  m_run.reset();
  holdMainWindow(false);
  // A run that did not solve leaves m_solution empty, since it was reset when the run started.
  if (outcome.solved()) {
    m_solution = outcome.solution->job;
  }
  if (m_window) {
    m_window->showRunning(false);
    m_window->showOutcome(outcome);
    context().window.AppendLog(tr("Auto Align: %1").arg(m_window->message()));
  }
  // The run showed its own pictures; the page the user is on shows its cursor and pattern again.
  if (context().Connected()) {
    context().window.showCurrentPageAgain();
  }
}

void AutoAlignController::apply() {
  // Apply does nothing while a run goes on, or when no solved job is waiting.
  if (!m_solution || m_run) {
    return;
  }
  // If the loader refuses, the solution is kept, so Apply can be pressed again later.
  if (m_jobLoader.load(*m_solution, tr("Auto Align"))) {
    m_solution.reset();
    m_window->showApplied();
  }
}

void AutoAlignController::holdMainWindow(bool hold) {
  QWidget& mainWindow = *m_page.window();
  // Disabling the main window disables its child widgets, which include the Auto Align window;
  // that is why it is enabled again right after.
  mainWindow.setEnabled(!hold);
  // Disabling the main window disables its tool windows too; the Auto Align window is enabled
  // on its own (a window may be, where a control may not).
  if (m_window) {
    m_window->setEnabled(true);
  }
}

}  // namespace korvel2
