// How the camera sees the wall: per channel a homography from output pixels to the camera's
// ideal (undistorted) picture, and one radial lens term for the camera. Fitted to the cursor
// sightings of every channel together, so the lens term is shared.
#pragma once

#include <map>
#include <vector>

#include <Eigen/Core>

#include "align/cursor_sighting.h"
#include "align/homography.h"
#include "align/lens_distortion.h"
#include "align/smooth_residual.h"
#include "warp/warp_status.h"

namespace korvel2::align {

struct CameraModel {
  int cameraWidth = 0;
  int cameraHeight = 0;
  LensDistortion lens;
  // Channel (1..4) -> output pixel to undistorted camera pixel.
  std::map<int, Homography> outputToCamera;
  // Channel -> what its screen adds to the homography, for channels whose points show that
  // their screen is not flat; absent for flat ones.
  std::map<int, SmoothResidual> screenShape;

  // Where the undistorted camera picture shows output pixel `output` of `channel`.
  Eigen::Vector2d idealAt(int channel, const Eigen::Vector2d& output) const;
  // Where the camera shows output pixel `output` of `channel` (distortion included).
  Eigen::Vector2d seenAt(int channel, const Eigen::Vector2d& output) const;
  // The output pixel of `channel` that lands on the undistorted camera point `ideal`.
  Eigen::Vector2d outputAt(int channel, const Eigen::Vector2d& ideal) const;
};

enum class FitMethod {
  // The normalised direct linear transform per channel on the points as seen, no lens term:
  // the starting point of the refinement, kept to show what the refinement adds.
  DirectLinear,
  // Levenberg-Marquardt over every channel's homography and the lens term together, started
  // from the direct linear fit, minimising the distance in camera pixels.
  Refined,
};

struct CameraFit {
  CameraModel model;
  // Per sighting, in the order given: how far the model places it from where it was seen,
  // in camera pixels.
  std::vector<double> residuals;
  double rmsResidual = 0.0;
  double maxResidual = 0.0;
  // Refinement iterations taken (0 for the direct fit).
  int iterations = 0;
};

// Fails when a channel has fewer than four sightings or they lie on one line, or when the
// refinement does not give finite numbers.
warp::WarpResult<CameraFit> fitCameraModel(const std::vector<CursorSighting>& sightings,
                                           int cameraWidth, int cameraHeight,
                                           FitMethod method = FitMethod::Refined);

}  // namespace korvel2::align
