// Fitting a warp made at one output size to another: what Load Setting offers for a file made
// for a projector of another resolution than the box's channel.
#pragma once

#include <cstdint>

#include "warp/warp_file_format.h"

namespace korvel2::warp {

// The warp laid out for `width` x `height`: every point offset and corner value scaled by the
// ratio of the sizes (x by the widths, y by the heights), rounded to the nearest pixel; the mode
// stays. A block without a warp (0 x 0) stays as it is.
WarpFileChannel scaleWarpFileChannel(const WarpFileChannel& stored, std::int32_t width,
                                     std::int32_t height);

}  // namespace korvel2::warp
