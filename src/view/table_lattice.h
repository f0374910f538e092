// The position tables as a lattice: word (r, s) is the source position of output pixel
// (16 r, 16 s) in sixteenths of a pixel. Between lattice points the position is the bilinear
// interpolation of the four surrounding words, computed exactly in integers.
#pragma once

#include <array>
#include <cstdint>

#include "link/link_tables.h"

namespace korvel2::view {

inline constexpr int kLatticeSpacing = 16;
inline constexpr int kLatticeRows = static_cast<int>(link::kWarpTableRows);       // along x
inline constexpr int kLatticeValues = static_cast<int>(link::kWarpTableColumns);  // along y

// A table word as a position in sixteenths of a pixel. Positions run from -1024 to just
// under 3072 pixels, so words 0xC000..0xFFFF are the negative ones and every word below
// 0xC000 is positive: the limit words 49088 (0xBFC0) and 49136 (0xBFF0) stay far right or
// below, -16383 (0xC001) far left or above.
constexpr std::int32_t decodeTableWord(std::int16_t word) {
  const auto bits = static_cast<std::uint16_t>(word);
  return bits >= 0xC000 ? static_cast<std::int32_t>(bits) - 0x10000 : bits;
}

using DecodedTable = std::array<std::int32_t, link::kWarpTableRows * link::kWarpTableColumns>;

inline void decodeTable(const link::WarpTable& table, DecodedTable& decoded) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    decoded[i] = decodeTableWord(table[i]);
  }
}

// One output row of the lattice: for each lattice row r, the position at output (16 r, y)
// interpolated between values s and s + 1, in 1/256 pixel.
using LatticeRow = std::array<std::int32_t, link::kWarpTableRows>;

// Fills rows 0..lastRow of `row` for output row y; needs y < 16 * 77 and lastRow < 125.
inline void interpolateLatticeRow(const DecodedTable& table, int y, int lastRow, LatticeRow& row) {
  const int s = y / kLatticeSpacing;
  const int j = y % kLatticeSpacing;
  for (int r = 0; r <= lastRow; ++r) {
    const std::size_t at = static_cast<std::size_t>(r) * kLatticeValues + s;
    row[static_cast<std::size_t>(r)] = (kLatticeSpacing - j) * table[at] + j * table[at + 1];
  }
}

// The source pixel for output x on an interpolated row: the position in 1/4096 pixel,
// rounded to the nearest pixel (halves up). Needs x < 16 * lastRow.
inline int samplePixel(const LatticeRow& row, int x) {
  const int r = x / kLatticeSpacing;
  const int i = x % kLatticeSpacing;
  const std::int32_t position = (kLatticeSpacing - i) * row[static_cast<std::size_t>(r)] +
                                i * row[static_cast<std::size_t>(r) + 1];
  return (position + 2048) >> 12;
}

}  // namespace korvel2::view
