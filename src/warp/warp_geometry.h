// Basic geometry of a channel's warp: the 17 x 17 grid, the four frame corners and the
// dense position tables the box consumes.
#pragma once

#include <array>
#include <cstdint>

namespace korvel2::warp {

inline constexpr int kChannelCount = 4;

// Grid lines 0..16 in each direction; line 16 lies on the far edge of the frame.
inline constexpr int kGridLines = 17;
inline constexpr int kLastGridLine = kGridLines - 1;

inline constexpr int kCornerCount = 4;

// The tables hold one sample every 16 output pixels: 125 rows (x = 16 r) of 78 values
// (y = 16 s). The largest laid-out frame therefore has 124 x 77 blocks, 1984 x 1232 pixels.
inline constexpr int kTableRows = 125;
inline constexpr int kTableRowValues = 78;
inline constexpr int kTableWords = kTableRows * kTableRowValues;
inline constexpr int kSampleSpacing = 16;
inline constexpr int kMaxOutputWidth = (kTableRows - 1) * kSampleSpacing;        // 1984
inline constexpr int kMaxOutputHeight = (kTableRowValues - 1) * kSampleSpacing;  // 1232

// A position in output pixels (x to the right, y downwards).
struct GridPoint {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const GridPoint&, const GridPoint&) = default;
};

// An edited displacement in whole pixels.
struct OffsetPair {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const OffsetPair&, const OffsetPair&) = default;
};

// The selected grid point, column and row 0..16.
struct CursorPosition {
  std::int32_t column = 0;
  std::int32_t row = 0;
  friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

// Grid arrays are indexed [column][row], column first.
template <typename T>
using GridArray = std::array<std::array<T, kGridLines>, kGridLines>;

using PointGrid = GridArray<GridPoint>;
using OffsetGrid = GridArray<OffsetPair>;

// True when a frame of this size fits the tables: 1..1984 x 1..1232 pixels.
constexpr bool isRepresentableResolution(std::int64_t width, std::int64_t height) {
  return width >= 1 && width <= kMaxOutputWidth && height >= 1 && height <= kMaxOutputHeight;
}

}  // namespace korvel2::warp
