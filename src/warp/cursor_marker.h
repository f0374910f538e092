// Where the box draws its cursor marker for the selected grid point.
#pragma once

#include <cstdint>

#include "warp/channel_warp.h"

namespace korvel2::warp {

struct MarkerPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const MarkerPosition&, const MarkerPosition&) = default;
};

// The default position of the cursor point (whatever its offset and the corner transform),
// moved so the 16-pixel marker stays on screen: 16 back at the far edge, 8 back (centred)
// inside, unchanged at 0.
MarkerPosition cursorMarkerPosition(const ChannelWarp& channel);

}  // namespace korvel2::warp
