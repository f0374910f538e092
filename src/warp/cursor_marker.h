// Where the box draws its cursor marker for the selected grid point.
#pragma once

#include <cstdint>

#include "warp/channel_warp.h"

namespace korvel2::warp {

// The box's cursor marker is a square this many pixels wide and high; its top-left corner is
// where the program places it.
inline constexpr std::int32_t kCursorMarkerSize = 16;

struct MarkerPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const MarkerPosition&, const MarkerPosition&) = default;
};

// The default position of the cursor point (whatever its offset and the corner transform),
// moved so the 16-pixel marker stays on screen: 16 back at the far edge, 8 back (centred)
// inside, unchanged at 0.
MarkerPosition cursorMarkerPosition(const ChannelWarp& channel);

// The same along one axis: the marker's first pixel for a grid line at `position` in a frame
// `size` pixels long.
std::int32_t cursorMarkerCoordinate(std::int32_t position, std::int32_t size);

}  // namespace korvel2::warp
