// The warp settings file ("twf"): a 16-byte header ("QLDTWF", 0x01, 0x01, eight zeros) and
// one 2356-byte block per channel, 9440 bytes in all, every number a signed 32-bit
// little-endian integer. A block holds the output size, the grid mode, the 17 x 17 point
// offsets (column-major, dx first) and the four corner offsets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "warp/warp_geometry.h"
#include "warp/warp_status.h"

namespace korvel2::warp {

class WarpModel;

inline constexpr std::size_t kWarpFileHeaderSize = 16;
inline constexpr std::size_t kWarpFileBlockSize = 2356;
inline constexpr std::size_t kWarpFileSize =
    kWarpFileHeaderSize + kChannelCount * kWarpFileBlockSize;
inline constexpr std::size_t kBlockWidthOffset = 0;
inline constexpr std::size_t kBlockHeightOffset = 4;
inline constexpr std::size_t kBlockModeOffset = 8;
inline constexpr std::size_t kBlockGridOffsetOffset = 12;
inline constexpr std::size_t kBlockCornerOffset = 2324;

constexpr std::size_t warpFileBlockOffset(int channel) {
  return kWarpFileHeaderSize + static_cast<std::size_t>(channel) * kWarpFileBlockSize;
}

// One channel as the file stores it.
struct WarpFileChannel {
  std::int32_t OutputWidth = 0;
  std::int32_t OutputHeight = 0;
  std::int32_t GridMode = 0;
  OffsetGrid GridOffset{};
  std::array<OffsetPair, kCornerCount> WarpCornerOffset{};

  // A block of a channel that was never laid out (0 x 0): what a save writes for a channel
  // the box does not have.
  bool isUnset() const { return OutputWidth == 0 && OutputHeight == 0; }
  friend bool operator==(const WarpFileChannel&, const WarpFileChannel&) = default;
};

struct WarpFileContents {
  std::array<WarpFileChannel, kChannelCount> channels{};
  friend bool operator==(const WarpFileContents&, const WarpFileContents&) = default;
};

// Decodes and checks a file's bytes: exactly 9440 bytes, the magic "QLDTWF", every mode
// 0..6, every size 1..1984 x 1..1232 or 0 x 0 for an unset channel. The version bytes are
// not examined. The failure message names the problem.
WarpResult<WarpFileContents> parseWarpFile(std::span<const std::uint8_t> bytes);

// The message for a file of the wrong length.
std::string warpFileSizeProblem(std::uintmax_t size);

std::vector<std::uint8_t> serializeWarpFile(const WarpFileContents& contents);

// The file contents of the model's four channels, present or not.
WarpFileContents warpFileFromModel(const WarpModel& model);

}  // namespace korvel2::warp
