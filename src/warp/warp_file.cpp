/*
 * Moves warp settings between the model and files. Reading checks the file size before the bytes
 * are parsed, and saving serializes a snapshot of the model. Loading first checks the whole file
 * by building every present channel on a copy of the model. Only then does it change the real
 * model one channel at a time, handing each channel's freshly built tables to the send callback
 * before going on. loadWarpFileChannel is the single per-channel layout step that both the check
 * and the load use.
 */
#include "warp/warp_file.h"

#include <string>
#include <system_error>

#include "warp/file_io.h"
#include "warp/warp_model.h"

namespace korvel2::warp {

namespace {

// Channel ch is bit ch of the mask, so CH 1 is bit 0.
bool isPresent(std::uint32_t channelMask, int channel) {
  return (channelMask & (1u << channel)) != 0;
}

std::string channelList(std::uint32_t channels) {
  std::string list;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    if (isPresent(channels, ch)) {
      // For example, a mask of 0b101 gives "CH 1, CH 3".
      list += (list.empty() ? "CH " : ", CH ") + std::to_string(ch + 1);
    }
  }
  return list;
}

}  // namespace

WarpStatus loadWarpFileChannel(WarpModel& model, int ch, const WarpFileChannel& stored) {
  // The mode is set before the resolution. If the resolution is refused, the channel is left with
  // the new mode and its old offsets.
  model.SetGridMode(ch, stored.GridMode);
  if (WarpStatus status = model.SetOutputResolution(ch, stored.OutputWidth, stored.OutputHeight);
      !status) {
    return status;
  }
  ChannelWarp& channel = model.channel(ch);
  // The offsets are copied in before RenewGrid and BuildWarpTables, so the grid and tables are
  // made from the file's values.
  channel.GridOffset = stored.GridOffset;
  channel.WarpCornerOffset = stored.WarpCornerOffset;
  model.RenewGrid(ch);
  return model.BuildWarpTables(ch);
}

std::uint32_t channelsNotInFile(const WarpFileContents& contents, std::uint32_t channelMask) {
  std::uint32_t missing = 0;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    if (isPresent(channelMask, ch) && contents.channels[ch].isUnset()) {
      missing |= 1u << ch;
    }
  }
  return missing;
}

WarpResult<WarpFileContents> readWarpFile(const std::filesystem::path& path) {
  // The size is checked before reading so that a large file picked by mistake is not read in.
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  // If the size cannot be read, the error is not reported here. The read is still attempted, and
  // its status is returned if it fails.
  if (!error && size != kWarpFileSize) {
    return WarpStatus::failure(warpFileSizeProblem(size));
  }
  WarpResult<std::vector<std::uint8_t>> bytes = readWholeFile(path, kWarpFileSize);
  if (!bytes) {
    return bytes.status();
  }
  return parseWarpFile(bytes.value());
}

WarpStatus saveWarpFile(const WarpModel& model, const std::filesystem::path& path) {
  return writeFileAtomically(path, serializeWarpFile(warpFileFromModel(model)));
}

WarpStatus checkWarpFileForChannels(const WarpModel& model, const WarpFileContents& contents,
                                    std::uint32_t channelMask) {
  // Bits at or above kChannelCount are dropped; with four channels, a mask of 0x1F becomes 0xF.
  const std::uint32_t present = channelMask & ((1u << kChannelCount) - 1);
  // If no channel is present, this test is skipped, so any file is accepted. If every present
  // channel is missing from the file, the file is refused.
  if (present != 0 && channelsNotInFile(contents, present) == present) {
    return WarpStatus::failure("the file holds a warp for none of the box's channels (" +
                               channelList(present) + ")");
  }
  // Bytes that pass every check can still hold points the tables cannot follow (two knots on
  // one spot). Each present channel is laid out and built on a copy, so such a file is
  // refused before the first channel changes or anything reaches the box.
  WarpModel trial = model;
  // The same channels are tried here as applyCheckedWarpFile would load: present ones that the
  // file holds.
  for (int ch = 0; ch < kChannelCount; ++ch) {
    if (!isPresent(channelMask, ch) || contents.channels[ch].isUnset()) {
      continue;
    }
    if (WarpStatus status = loadWarpFileChannel(trial, ch, contents.channels[ch]); !status) {
      return WarpStatus::failure("the warp for CH " + std::to_string(ch + 1) +
                                 " cannot be built: " + status.message());
    }
  }
  return WarpStatus::success();
}

WarpStatus applyWarpFile(WarpModel& model, const WarpFileContents& contents,
                         std::uint32_t channelMask, const SendTablesAndWait& sendTablesAndWait) {
  if (WarpStatus status = checkWarpFileForChannels(model, contents, channelMask); !status) {
    return status;
  }
  return applyCheckedWarpFile(model, contents, channelMask, sendTablesAndWait);
}

WarpStatus applyCheckedWarpFile(WarpModel& model, const WarpFileContents& contents,
                                std::uint32_t channelMask,
                                const SendTablesAndWait& sendTablesAndWait) {
  // Channels go in order. A failure on one channel leaves the earlier channels loaded and sent,
  // and the later ones untouched.
  for (int ch = 0; ch < kChannelCount; ++ch) {
    const WarpFileChannel& stored = contents.channels[ch];
    ChannelWarp& channel = model.channel(ch);
    // A channel the box did not report gets the raw stored values only, with no grid renewal and
    // no tables built.
    if (!isPresent(channelMask, ch)) {
      channel.OutputWidth = stored.OutputWidth;
      channel.OutputHeight = stored.OutputHeight;
      channel.GridMode = stored.GridMode;
      channel.GridOffset = stored.GridOffset;
      channel.WarpCornerOffset = stored.WarpCornerOffset;
      continue;
    }
    if (stored.isUnset()) {
      continue;  // not in this file: the channel keeps its warp
    }
    if (WarpStatus status = loadWarpFileChannel(model, ch, stored); !status) {
      return WarpStatus::failure("loading stopped at CH " + std::to_string(ch + 1) + ": " +
                                 status.message());
    }
    // An empty callback means nothing is sent, and every channel counts as done.
    if (sendTablesAndWait && !sendTablesAndWait(ch)) {
      return WarpStatus::failure("loading stopped at CH " + std::to_string(ch + 1) +
                                 ": the tables were not sent");
    }
  }
  return WarpStatus::success();
}

}  // namespace korvel2::warp
