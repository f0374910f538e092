// The uniformity node cursor: where it may go on an output, how it steps, and where the box
// draws its marker.
#pragma once

#include <cstdint>

namespace korvel2::adjust {

// A node of the uniformity grid: column x, row y.
struct UniformityNode {
  int column = 0;
  int row = 0;
  friend bool operator==(const UniformityNode&, const UniformityNode&) = default;
};

// The cursor's last column and row on an output of `width` x `height` pixels: the node on or
// past the far edge, ceil(size / 64) (column 30 and row 17 for 1920 x 1080). Never beyond the
// 32 x 20 grid the program keeps and resets (column 31, row 19), which an output wider than
// 1984 or taller than 1216 pixels would pass, so every node index stays inside the tables.
UniformityNode lastUniformityNode(std::int32_t width, std::int32_t height);

// `node` pulled back onto the output's grid (a cursor left beyond a smaller output).
UniformityNode uniformityNodeOnOutput(UniformityNode node, std::int32_t width, std::int32_t height);

enum class CursorStep { Left, Up, Right, Down };

// The node one step from `from` (first pulled onto the output's grid), wrapping from the last
// column or row to 0 and from 0 to the last.
UniformityNode stepUniformityCursor(UniformityNode from, CursorStep step, std::int32_t width,
                                    std::int32_t height);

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
