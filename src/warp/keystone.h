// The four-corner (keystone) correction: the projective transform that takes the frame
// corners (0, 0), (W, 0), (0, H), (W, H) to the channel's WarpCornerPos, applied to every grid
// point and rounded to whole pixels.
#pragma once

#include "warp/channel_warp.h"
#include "warp/warp_status.h"

namespace korvel2::warp {

// Computes FinalGrid from the channel's GridPos and WarpCornerPos. Fails on a zero output
// size, a degenerate corner quadrilateral or a result that is not finite.
WarpStatus ApplyKeystone(const ChannelWarp& channel, PointGrid& FinalGrid);

}  // namespace korvel2::warp
