// The cameras the Auto Align window offers, and opening the one the user picked: the V4L2
// cameras of the machine, then the simulated camera, which looks at the box's output (what the
// projector view shows) through a scene file.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "align/camera.h"
#include "warp/warp_status.h"

namespace korvel2::align {
struct Scene;
}

namespace korvel2::view {
class BoxOutputSource;
}

namespace korvel2 {

// A camera the user can pick: a V4L2 device, or the simulated camera that looks at the box's
// output through a scene file (empty path).
struct CameraChoice {
  QString name;
  QString devicePath;
  bool simulated() const { return devicePath.isEmpty(); }
};

// The size the window asks a real camera for; the driver may give the nearest it has.
inline constexpr int kCameraWidth = 1920;
inline constexpr int kCameraHeight = 1080;

// The cameras present now, the simulated camera last.
std::vector<CameraChoice> availableCameras();

// A scene file read for the simulated camera.
using SceneHandle = std::shared_ptr<const align::Scene>;
// The scene in `path`, or a message naming the field at fault.
warp::WarpResult<SceneHandle> readScene(const QString& path);
// "a 1920 x 1080 camera that sees 2 channels", for the window's message line.
QString sceneSummary(const align::Scene& scene);

// Opens `choice`. The simulated camera needs `scene` and reads `boxOutput`, which must outlive
// it. A camera that cannot be opened is refused with one line naming it.
warp::WarpResult<std::unique_ptr<align::Camera>> openCamera(const CameraChoice& choice,
                                                            const SceneHandle& scene,
                                                            const view::BoxOutputSource& boxOutput);

}  // namespace korvel2
