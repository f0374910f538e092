// How well the wall came out: after the solved warp is applied, the cursors are captured
// again and each is compared with where the wall wants it.
#pragma once

#include <vector>

#include <Eigen/Core>

#include "align/camera_model.h"
#include "align/cursor_sighting.h"
#include "align/wall_layout.h"
#include "job/job.h"
#include "warp/warp_status.h"

namespace korvel2::align {

struct PointResidual {
  int channel = 1;
  warp::CursorPosition point{};
  // Where the camera should show the cursor (its tile target, through the lens) and where it
  // was seen, in camera pixels.
  Eigen::Vector2d expectedCamera = Eigen::Vector2d::Zero();
  Eigen::Vector2d seenCamera = Eigen::Vector2d::Zero();
  double cameraPixels = 0.0;
  // The same distance taken back into the channel's output pixels by the camera model.
  double outputPixels = 0.0;
};

struct VerificationReport {
  std::vector<PointResidual> points;
  double rmsOutputPixels = 0.0;
  double maxOutputPixels = 0.0;
  double rmsCameraPixels = 0.0;
  double maxCameraPixels = 0.0;
};

// `sightings` come from a capture with the solved warp applied; their reference is the
// cursor's centre in source pixels, as in the first capture. `solved` gives each channel's
// output size. Fails for a sighting of a channel without a tile, a job or a model.
warp::WarpResult<VerificationReport> verifyWall(const CameraModel& model, const WallLayout& layout,
                                                const job::Job& solved,
                                                const std::vector<CursorSighting>& sightings);

}  // namespace korvel2::align
