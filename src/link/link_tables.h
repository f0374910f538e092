// The tables the link streams to the box. The warp and uniformity code own and fill them; the
// link only reads them, by reference, when it builds a chunk.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace korvel2::link {

inline constexpr std::size_t kWarpTableRows = 125;
inline constexpr std::size_t kWarpTableColumns = 78;
inline constexpr std::size_t kWarpRowBytes = kWarpTableColumns * sizeof(std::int16_t);  // 156
inline constexpr std::size_t kWarpRowsPerChunk = 3;

// Source position x 16 for every 16th output pixel; row r starts at r * 78.
using WarpTable = std::array<std::int16_t, kWarpTableRows * kWarpTableColumns>;

inline constexpr std::size_t kUniformityEntries = 680;
inline constexpr std::size_t kUniformityChunks = 6;
inline constexpr std::size_t kUniformityChunkBytes = 480;
inline constexpr std::size_t kUniformityLastChunkBytes = 320;

using UniformityTable = std::array<std::int32_t, kUniformityEntries>;
using PerChannelUniformity = std::array<UniformityTable, 4>;

// Read access to everything the transfers send. XTable and YTable belong to the current channel;
// the uniformity tables are per channel. The uniformity enable value of a channel is asked for
// when the last offset chunk is built, since the owner keeps it with the channel's other
// picture settings.
struct LinkTables {
  const WarpTable& XTable;
  const WarpTable& YTable;
  const PerChannelUniformity& UniGainTable;
  const PerChannelUniformity& UniBiasTable;
  std::function<std::int32_t(int channel)> UniEnable;
};

}  // namespace korvel2::link
