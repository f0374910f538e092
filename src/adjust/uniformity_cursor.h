// Where the box draws its marker for the uniformity node cursor.
#pragma once

#include <cstdint>

namespace korvel2::adjust {

struct UniformityMarker {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const UniformityMarker&, const UniformityMarker&) = default;
};

// The marker of node (column, row) of an output of `width` x `height` pixels. Nodes lie 64
// pixels apart; the marker is centred on a node (8 back), except at 0, and pulled inside the
// frame for a node on or beyond its far edge: 16 back horizontally, 32 back vertically.
UniformityMarker uniformityMarkerPosition(int column, int row, std::int32_t width,
                                          std::int32_t height);

}  // namespace korvel2::adjust
