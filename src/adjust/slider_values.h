// How the picture sliders turn a position into the value a channel stores, and the numbers the
// uniformity editor shows. Shared by the window and anything else that edits the same values.
#pragma once

#include <cstdint>

#include "adjust/uniformity_tables.h"

namespace korvel2::adjust {

// The blend-width sliders run from 49 to 800; their lowest notch means "no blend", which is
// stored (and sent) as 0. The smallest real width is 50.
inline constexpr int kEdgeWidthOffNotch = 49;

constexpr std::int32_t edgeWidthFromSlider(int position) {
  return position <= kEdgeWidthOffNotch ? 0 : position;
}

// The gain factor a node's gain stands for: (gain + 1) / 8192, so 8191 is 1.0 and 16383 is 2.0.
constexpr double uniformityGainFactor(int gain) {
  return (gain + 1) / 8192.0;
}

// Index of node (column, row) in a channel's uniformity tables.
constexpr int uniformityNodeIndex(int column, int row) {
  return row * UniformityGridColumns + column;
}

}  // namespace korvel2::adjust
