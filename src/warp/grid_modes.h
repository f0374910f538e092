// The seven grid modes: which grid columns and rows are control lines, and the corner that
// belongs to a cursor position in the corner mode.
#pragma once

#include <array>
#include <cstdint>

#include "warp/warp_geometry.h"

namespace korvel2::warp {

inline constexpr int kGridModeCount = 7;

// Mode 0 ("2x2") moves the four frame corners instead of grid points.
inline constexpr int kCornerMode = 0;
inline constexpr int kFullGridMode = 6;

using ControlLineTable = std::array<std::array<std::uint8_t, kGridLines>, kGridModeCount>;

// 1 marks a control column (ModeColumnActive) or control row (ModeRowActive) of a mode.
extern const ControlLineTable ModeColumnActive;
extern const ControlLineTable ModeRowActive;

constexpr bool isValidGridMode(std::int64_t mode) {
  return mode >= 0 && mode < kGridModeCount;
}

// Number of control columns / rows of a mode (the mode's GridColumnCount / GridRowCount).
int modeColumnCount(int mode);
int modeRowCount(int mode);

// Caption of a mode ("2x2" .. "17x17").
const char* modeCaption(int mode);

// Corner moved in the corner mode for a cursor: 0 top-left, 1 top-right, 2 bottom-left,
// 3 bottom-right. Any column other than 0 counts as the right edge, any row other than 0 as
// the bottom edge.
constexpr int cornerOfCursor(CursorPosition cursor) {
  return (cursor.column != 0 ? 1 : 0) + (cursor.row != 0 ? 2 : 0);
}

// Grid point of each corner, in corner order.
inline constexpr std::array<CursorPosition, kCornerCount> kCornerGridPoints = {{
    {0, 0},
    {kLastGridLine, 0},
    {0, kLastGridLine},
    {kLastGridLine, kLastGridLine},
}};

// The control lines of one direction of a mode, in increasing order.
struct ControlLines {
  std::array<int, kGridLines> index{};
  int count = 0;
};
ControlLines controlLines(const ControlLineTable& table, int mode);

}  // namespace korvel2::warp
