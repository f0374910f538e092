// Finding the box's cursor in a camera picture: the difference between a frame with the
// cursor shown and one with it hidden leaves the cursor as the only bright blob; its weighted
// centroid gives the cursor's centre to a fraction of a camera pixel.
#pragma once

#include <optional>
#include <string>

#include <Eigen/Core>

#include "align/camera.h"

namespace korvel2::align {

struct DetectionSettings {
  // The strongest brightening must reach this many grey levels, or the cursor is not seen.
  int minimumContrast = 24;
  // Pixels brighter by at least this fraction of the strongest brightening form the blob.
  double thresholdFraction = 0.5;
  // Spots smaller than this (pixels over the threshold) are noise and ignored; a cursor whose
  // blob is this small is refused too.
  int minimumArea = 4;
  // Spots at most this many pixels apart are pieces of one cursor (its outline, thinned by a
  // warp, can break up); spots farther apart are separate lights.
  int mergeGap = 3;
  // A blob larger than this fraction of the picture is a change of the room's light, not the
  // cursor.
  double maximumAreaFraction = 0.01;
};

enum class DetectionFailure {
  NotSeen,       // nothing brightened enough: off the camera, covered or too dark
  SizeMismatch,  // the two frames differ in size
  TooSmall,      // only specks of noise
  TooLarge,      // a large area changed
  SeveralBlobs,  // more than one bright spot: a reflection, another light
  TouchesEdge,   // the blob is cut by the picture's edge, its centre would be wrong
};

struct CursorDetection {
  // The cursor's centre in camera pixels (pixel indices, as the picture shows it); empty when
  // the cursor was refused.
  std::optional<Eigen::Vector2d> centre;
  // Why it was refused, and a sentence for the user.
  std::optional<DetectionFailure> failure;
  std::string message;
  // Pixels in the blob and the strongest brightening, in grey levels.
  int area = 0;
  int contrast = 0;

  bool found() const { return centre.has_value(); }
};

CursorDetection detectCursor(const GreyImage& hidden, const GreyImage& shown,
                             const DetectionSettings& settings = {});

}  // namespace korvel2::align
