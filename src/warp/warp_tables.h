// The dense position tables the box applies to a channel: for every 16th output pixel the
// source position to fetch, in sixteenths of a pixel. Each table is 125 rows (x = 16 r) of 78
// signed 16-bit words (y = 16 s), row r at index r * 78 + s; stored row after row, each word
// little-endian, so a row is the 156 bytes one transfer step copies.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "warp/warp_geometry.h"

namespace korvel2::warp {

static_assert(std::endian::native == std::endian::little,
              "the tables are exposed to the transfer as little-endian bytes in place");

inline constexpr std::size_t kTableBytes = kTableWords * sizeof(std::int16_t);         // 19,500
inline constexpr std::size_t kTableRowBytes = kTableRowValues * sizeof(std::int16_t);  // 156

using WarpTable = std::array<std::int16_t, kTableWords>;
using WarpTableWords = std::span<const std::int16_t, kTableWords>;
using WarpTableBytes = std::span<const std::byte, kTableBytes>;

constexpr std::size_t tableIndex(int row, int value) {
  return static_cast<std::size_t>(row) * kTableRowValues + static_cast<std::size_t>(value);
}

inline WarpTableBytes tableBytes(const WarpTable& table) {
  return std::as_bytes(std::span<const std::int16_t, kTableWords>(table));
}

// The identity mapping: XTable[r][s] = 256 r, YTable[r][s] = 256 s, for all 125 x 78 values.
void ResetWarpTables(WarpTable& XTable, WarpTable& YTable);

}  // namespace korvel2::warp
