/*
 * Lists the machine's V4L2 cameras for the Auto Align window, each named by its card and device
 * path, and appends the simulated camera last under an empty path. It also reads scene files into
 * shared handles and opens the chosen camera. openCamera() branches on that empty path: the
 * simulated camera is built over the scene handle and the box output, so a scene must have been
 * read first. A real camera is opened at kCameraWidth x kCameraHeight, and a failed open returns
 * its status as it is.
 */
#include "alignment_cameras.h"

#include <QCoreApplication>

#include "align/camera/scene.h"
#include "align/camera/simulated_camera.h"
#include "align/camera/v4l2_camera.h"

namespace korvel2 {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("AutoAlign", text);
}

}  // namespace

std::vector<CameraChoice> availableCameras() {
  std::vector<CameraChoice> cameras;
  for (const align::CameraDevice& device : align::listCameras()) {
    const QString path = QString::fromStdString(device.path.string());
    cameras.push_back({QStringLiteral("%1 (%2)").arg(QString::fromStdString(device.card), path),
                       path});
  }
  // The empty path is what makes CameraChoice::simulated() true, so this entry must keep it empty.
  cameras.push_back({tr("Simulated camera (scene file)"), QString()});
  return cameras;
}

warp::WarpResult<SceneHandle> readScene(const QString& path) {
  auto scene = align::readSceneFile(path.toStdString());
  if (!scene) {
    return scene.status();
  }
  return SceneHandle(std::make_shared<const align::Scene>(std::move(scene.value())));
}

QString sceneSummary(const align::Scene& scene) {
  return tr("a %1 x %2 camera that sees %3 channel(s)")
      .arg(scene.camera.width)
      .arg(scene.camera.height)
      .arg(scene.channels.size());
}

warp::WarpResult<std::unique_ptr<align::Camera>> openCamera(
    const CameraChoice& choice, const SceneHandle& scene, const view::BoxOutputSource& boxOutput) {
  if (choice.simulated()) {
    if (!scene) {
      return warp::WarpStatus::failure(
          tr("Choose a scene file for the simulated camera first (Scene…).").toStdString());
    }
    return std::unique_ptr<align::Camera>(
        std::make_unique<align::SimulatedCamera>(*scene, boxOutput));
  }
  auto opened =
      align::openV4l2Camera(choice.devicePath.toStdString(), kCameraWidth, kCameraHeight);
  if (!opened) {
    return opened.status();
  }
  return std::unique_ptr<align::Camera>(std::move(opened.value()));
}

}  // namespace korvel2
