// Fills the grid points that are not control points of the channel's mode: by splines along
// the control rows and control columns, then linearly in between.
#pragma once

#include "warp/channel_warp.h"
#include "warp/warp_status.h"

namespace korvel2::warp {

// Writes GridPos of the non-control points in modes 1..5; modes 0 and 6 leave the grid as it
// is. Fails when a control row or column has two control points at the same coordinate.
WarpStatus completeGrid(ChannelWarp& channel);

}  // namespace korvel2::warp
