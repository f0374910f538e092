// One cursor seen by the camera: which channel's grid point it marked, where its centre lay
// in the channel's picture and where the camera saw it.
#pragma once

#include <Eigen/Core>

#include "warp/warp_geometry.h"

namespace korvel2::align {

struct CursorSighting {
  // 1..4, as the user reads it.
  int channel = 1;
  warp::CursorPosition point{};
  // The cursor's centre in the channel's source pixels (cursorReferencePoint); in output
  // pixels too while the channel's tables are the identity.
  Eigen::Vector2d reference = Eigen::Vector2d::Zero();
  // The detected centre in camera pixels, as the (distorting) camera shows it.
  Eigen::Vector2d camera = Eigen::Vector2d::Zero();
};

}  // namespace korvel2::align
