/*
 * Lays out and parses the warp settings file. The file is 9440 bytes: a six-character tag, two
 * version bytes, and one block per channel at warpFileBlockOffset. Each block holds width, height
 * and mode, then the offset of every grid point, then the corner offsets, each as little-endian
 * 32-bit values. Parsing refuses a file with the wrong size or tag, a mode outside the valid set,
 * or a set block whose resolution cannot be shown. Serializing writes into a zero-filled buffer,
 * so any byte not written stays 0.
 */
#include "warp/warp_file_format.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "warp/grid_modes.h"
#include "warp/little_endian.h"
#include "warp/warp_model.h"

namespace korvel2::warp {

namespace {

constexpr std::string_view kMagic = "QLDTWF";
constexpr std::uint8_t kVersionMajor = 0x01;
constexpr std::uint8_t kVersionMinor = 0x01;

// Points are stored row k by row, 8 bytes each (x then y). For example, k = 1, j = 2 sits at base
// + (17 + 2) * 8 = base + 152.
constexpr std::size_t pointOffset(int k, int j) {
  return kBlockGridOffsetOffset + static_cast<std::size_t>(kGridLines * k + j) * 8;
}
constexpr std::size_t cornerOffset(int corner) {
  return kBlockCornerOffset + static_cast<std::size_t>(corner) * 8;
}
// These asserts check that the corners follow the last grid point directly and that the block ends
// right after the last corner, so reads and writes stay inside the block span.
static_assert(cornerOffset(kCornerCount) == kWarpFileBlockSize);
static_assert(pointOffset(kGridLines, 0) == kBlockCornerOffset);
static_assert(kWarpFileSize == 9440);

WarpFileChannel readBlock(std::span<const std::uint8_t> block) {
  WarpFileChannel channel;
  channel.OutputWidth = getInt32LE(block, kBlockWidthOffset);
  channel.OutputHeight = getInt32LE(block, kBlockHeightOffset);
  channel.GridMode = getInt32LE(block, kBlockModeOffset);
  for (int k = 0; k < kGridLines; ++k) {
    for (int j = 0; j < kGridLines; ++j) {
      channel.GridOffset[k][j] = {getInt32LE(block, pointOffset(k, j)),
                                  getInt32LE(block, pointOffset(k, j) + 4)};
    }
  }
  for (int corner = 0; corner < kCornerCount; ++corner) {
    channel.WarpCornerOffset[corner] = {getInt32LE(block, cornerOffset(corner)),
                                        getInt32LE(block, cornerOffset(corner) + 4)};
  }
  return channel;
}

void writeBlock(const WarpFileChannel& channel, std::span<std::uint8_t> block) {
  putInt32LE(block, kBlockWidthOffset, channel.OutputWidth);
  putInt32LE(block, kBlockHeightOffset, channel.OutputHeight);
  putInt32LE(block, kBlockModeOffset, channel.GridMode);
  for (int k = 0; k < kGridLines; ++k) {
    for (int j = 0; j < kGridLines; ++j) {
      putInt32LE(block, pointOffset(k, j), channel.GridOffset[k][j].x);
      putInt32LE(block, pointOffset(k, j) + 4, channel.GridOffset[k][j].y);
    }
  }
  for (int corner = 0; corner < kCornerCount; ++corner) {
    putInt32LE(block, cornerOffset(corner), channel.WarpCornerOffset[corner].x);
    putInt32LE(block, cornerOffset(corner) + 4, channel.WarpCornerOffset[corner].y);
  }
}

std::string channelName(int channel) {
  return "CH " + std::to_string(channel + 1);
}

}  // namespace

// The expected length in this text has to match the kWarpFileSize asserted above.
std::string warpFileSizeProblem(std::uintmax_t size) {
  return "not a warp settings file: it is " + std::to_string(size) +
         " bytes long, a warp settings file has 9440";
}

WarpResult<WarpFileContents> parseWarpFile(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kWarpFileSize) {
    return WarpStatus::failure(warpFileSizeProblem(bytes.size()));
  }
  // The size check above guarantees there are at least six bytes to compare.
  if (!std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
    return WarpStatus::failure("not a warp settings file: it does not begin with \"QLDTWF\"");
  }
  WarpFileContents contents;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    WarpFileChannel& channel = contents.channels[ch];
    channel = readBlock(bytes.subspan(warpFileBlockOffset(ch), kWarpFileBlockSize));
    // The mode is checked on every block, including unset ones. The resolution is checked only
    // when the block is set, since 0 x 0 marks a channel the file does not hold.
    if (!isValidGridMode(channel.GridMode)) {
      return WarpStatus::failure("invalid warp settings file: " + channelName(ch) +
                                 " has grid mode " + std::to_string(channel.GridMode) +
                                 ", outside 0..6");
    }
    if (!channel.isUnset() &&
        !isRepresentableResolution(channel.OutputWidth, channel.OutputHeight)) {
      return WarpStatus::failure("invalid warp settings file: " + channelName(ch) +
                                 " has output size " + std::to_string(channel.OutputWidth) + " x " +
                                 std::to_string(channel.OutputHeight) +
                                 ", outside 1..1984 x 1..1232");
    }
  }
  return contents;
}

std::vector<std::uint8_t> serializeWarpFile(const WarpFileContents& contents) {
  // Zero-filling gives defined bytes everywhere that the tag, version and blocks do not cover.
  std::vector<std::uint8_t> bytes(kWarpFileSize, 0);
  std::copy(kMagic.begin(), kMagic.end(), bytes.begin());
  bytes[6] = kVersionMajor;
  bytes[7] = kVersionMinor;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    writeBlock(contents.channels[ch],
               std::span(bytes).subspan(warpFileBlockOffset(ch), kWarpFileBlockSize));
  }
  return bytes;
}

// Every channel is copied, present or not, so a save keeps the stored values of channels the box
// did not report.
WarpFileContents warpFileFromModel(const WarpModel& model) {
  WarpFileContents contents;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    const ChannelWarp& source = model.channel(ch);
    WarpFileChannel& channel = contents.channels[ch];
    channel.OutputWidth = source.OutputWidth;
    channel.OutputHeight = source.OutputHeight;
    channel.GridMode = source.GridMode;
    channel.GridOffset = source.GridOffset;
    channel.WarpCornerOffset = source.WarpCornerOffset;
  }
  return contents;
}

}  // namespace korvel2::warp
