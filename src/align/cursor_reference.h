// Where the box's cursor is centred for each grid point. The box draws its cursor as a square
// marker into the channel's source picture, placed by the program at the point's default
// position, pulled inward at the frame's edges so it stays whole. The camera finds the
// marker's centre, so that centre (not the grid point) is what each sighting measures.
#pragma once

#include <Eigen/Core>

#include "align/channel_geometry.h"
#include "warp/warp_geometry.h"

namespace korvel2::align {

// The centre of the cursor marker of grid point `point`, in source pixels (pixel indices: the
// marker's pixels run from its first to its last index, and the centre lies halfway). While
// the channel's tables are the identity, as during a capture, this is also its place in
// output pixels.
Eigen::Vector2d cursorReferencePoint(const ChannelGeometry& channel, warp::CursorPosition point);

}  // namespace korvel2::align
