/*
 * Moves state in both directions between the window's warp model, picture settings and uniformity
 * tables and a Job. captureJob picks the masked, laid-out channels and has captureChannel copy
 * each one. captureChannel then runs buildChannel on the captured job, so the stored final grid is
 * what a rebuild gives. buildChannel goes through laidOutChannel, which loads the channel into a
 * fresh heap model the way a warp file load does. applyJob validates the job, loads the masked
 * channels into a copy of the model, and writes nothing until all of them succeed.
 */
#include "job/job_state.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <memory>

#include "adjust/picture_parameters.h"
#include "job/job_file_keys.h"
#include "warp/grid_modes.h"
#include "warp/warp_file.h"

namespace korvel2::job {

namespace {

constexpr std::size_t kKeptNodes =
    static_cast<std::size_t>(keys::kUniformityRows * keys::kUniformityColumns);

// The range check comes before the shift, because shifting 1u by a negative amount or by 32 or
// more is undefined. For mask 0b0101, indices 0 and 2 are in the mask and 1 and 3 are not.
bool inMask(std::uint32_t channelMask, int index) {
  return index >= 0 && index < warp::kChannelCount && (channelMask & (1u << index)) != 0;
}

std::string channelName(int channel) {
  return "CH " + std::to_string(channel);
}

// The part of a channel's picture a job keeps: the sent parameters and the uniformity switch.
void copyKeptPicture(const adjust::ChannelPicture& from, adjust::ChannelPicture& to) {
  for (const adjust::PictureParameter& row : adjust::kPictureParameters) {
    // Each table row holds a pointer to a ChannelPicture member, so only the listed parameters are
    // copied and every other field of to keeps its value.
    to.*row.field = from.*row.field;
  }
  to.UniEnable = from.UniEnable;
}

// The nodes a job keeps; the entries beyond them read as 0.
adjust::UniformityTable keptNodes(const adjust::UniformityTable& table) {
  adjust::UniformityTable kept{};
  std::copy_n(table.begin(), kKeptNodes, kept.begin());
  return kept;
}

bool nodesWithin(const adjust::UniformityTable& table, int minimum, int maximum) {
  // Both bounds are inclusive, and every entry of the table is checked, including those past the
  // first kKeptNodes.
  return std::all_of(table.begin(), table.end(),
                     [&](std::int32_t node) { return node >= minimum && node <= maximum; });
}

// What the file reader checks, for a job made in code: a value the box does not take is named.
warp::WarpStatus checkValues(const ChannelJob& channel) {
  // The checks run in a fixed order and the first failure returns. A channel with both a bad size
  // and a bad grid mode reports only the size, under its 1-based "CH n: " prefix.
  const std::string name = channelName(channel.channel) + ": ";
  const warp::WarpFileChannel& warp = channel.warp;
  if (!warp::isRepresentableResolution(warp.OutputWidth, warp.OutputHeight)) {
    return warp::WarpStatus::failure(name + "output size " + std::to_string(warp.OutputWidth) +
                                     " x " + std::to_string(warp.OutputHeight) +
                                     " is outside 1..1984 x 1..1232");
  }
  if (!warp::isValidGridMode(warp.GridMode)) {
    return warp::WarpStatus::failure(name + "grid mode " + std::to_string(warp.GridMode) +
                                     " is outside 0..6");
  }
  if (channel.AdjustStep < keys::kMinStep || channel.AdjustStep > keys::kMaxStep ||
      channel.PatternIndex < keys::kMinPattern || channel.PatternIndex > keys::kMaxPattern) {
    return warp::WarpStatus::failure(name + "step or pattern outside what the box takes");
  }
  if (const auto field = adjust::firstValueOutOfRange(channel.picture)) {
    return warp::WarpStatus::failure(name + *field + " is outside what the box takes");
  }
  if (!nodesWithin(channel.uniformityGain, keys::kMinGain, keys::kMaxGain) ||
      !nodesWithin(channel.uniformityOffset, keys::kMinOffset, keys::kMaxOffset)) {
    return warp::WarpStatus::failure(name + "a uniformity node is outside what the box takes");
  }
  return warp::WarpStatus::success();
}

// Only the layout fields are copied; AdjustStep, PatternIndex, GridPos and the built tables are
// not part of the result.
warp::WarpFileChannel warpOf(const warp::ChannelWarp& channel) {
  warp::WarpFileChannel stored;
  stored.OutputWidth = channel.OutputWidth;
  stored.OutputHeight = channel.OutputHeight;
  stored.GridMode = channel.GridMode;
  stored.GridOffset = channel.GridOffset;
  stored.WarpCornerOffset = channel.WarpCornerOffset;
  return stored;
}

}  // namespace

ChannelJob captureChannel(const warp::WarpModel& model, int channel,
                          const adjust::ChannelPicture& picture,
                          const adjust::UniformityTables& uniformity) {
  const warp::ChannelWarp& source = model.channel(channel);
  ChannelJob job;
  // The window channel is 0-based and the job channel 1-based, so window channel 0 becomes job
  // channel 1. buildChannel subtracts 1 again, so the round trip reaches the same slot.
  job.channel = channel + 1;
  job.warp = warpOf(source);
  job.AdjustStep = source.AdjustStep;
  job.PatternIndex = source.PatternIndex;
  copyKeptPicture(picture, job.picture);
  job.uniformityGain = keptNodes(uniformity.UniGainTable(channel));
  job.uniformityOffset = keptNodes(uniformity.UniBiasTable(channel));
  // The build uses a fresh model made from the job just filled in, so the window's model is not
  // touched. If it fails, the current GridPos is stored instead and no error is reported.
  if (const warp::WarpResult<BuiltChannel> built = buildChannel(job); built.ok()) {
    job.finalGrid = built.value().finalGrid;
  } else {
    job.finalGrid = source.GridPos;
  }
  return job;
}

Job captureJob(const warp::WarpModel& model, const adjust::PictureSettings& pictures,
               const adjust::UniformityTables& uniformity, std::uint32_t channelMask,
               std::string serial, std::optional<int> firmware, std::string savedAt) {
  Job job;
  job.boxSerial = std::move(serial);
  job.firmware = firmware;
  job.savedAt = std::move(savedAt);
  for (int channel = 0; channel < warp::kChannelCount; ++channel) {
    const warp::ChannelWarp& warp = model.channel(channel);
    // A channel whose bit is set is still skipped when its output resolution is not representable.
    // The job can therefore hold fewer channels than the mask names, always in ascending order.
    if (inMask(channelMask, channel) &&
        warp::isRepresentableResolution(warp.OutputWidth, warp.OutputHeight)) {
      job.channels.push_back(captureChannel(model, channel,
                                            pictures[static_cast<std::size_t>(channel)],
                                            uniformity));
    }
  }
  return job;
}

std::string currentUtcTime() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  std::array<char, 32> text{};
  // The format gives 20 characters for a four-digit year, well inside the 32-byte buffer. strftime
  // returns 0 when the text would not fit, which yields an empty string.
  const std::size_t length = std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%SZ", &utc);
  return std::string(text.data(), length);
}

warp::WarpResult<std::unique_ptr<warp::WarpModel>> laidOutChannel(const ChannelJob& channel) {
  const int index = channel.channel - 1;
  if (index < 0 || index >= warp::kChannelCount) {
    return warp::WarpStatus::failure("channel " + std::to_string(channel.channel) +
                                     " is outside 1..4");
  }
  // A whole model (its tables are 39 kB) is kept off the stack.
  auto model = std::make_unique<warp::WarpModel>();
  if (warp::WarpStatus status = warp::loadWarpFileChannel(*model, index, channel.warp); !status) {
    return status;
  }
  return model;
}

warp::WarpResult<BuiltChannel> buildChannel(const ChannelJob& channel) {
  auto laidOut = laidOutChannel(channel);
  if (!laidOut) {
    return laidOut.status();
  }
  const warp::WarpModel& model = *laidOut.value();
  const int index = channel.channel - 1;
  BuiltChannel built;
  built.channel = channel.channel;
  built.outputWidth = model.channel(index).OutputWidth;
  built.outputHeight = model.channel(index).OutputHeight;
  built.finalGrid = model.FinalGrid;
  built.xTable = model.XTable;
  built.yTable = model.YTable;
  return built;
}

warp::WarpResult<AppliedJob> applyJob(const Job& job, std::uint32_t channelMask,
                                      warp::WarpModel& model, adjust::PictureSettings& pictures,
                                      adjust::UniformityTables& uniformity) {
  AppliedJob result;
  std::array<bool, warp::kChannelCount> seen{};
  // This first pass covers every job channel, in the mask or not, and a number outside 1..4 or a
  // repeat fails before anything is built. For mask 0b0101 and job channels 3, 1, 2, the sorted
  // result is applied [1, 3] and leftOut [2].
  for (const ChannelJob& channel : job.channels) {
    const int index = channel.channel - 1;
    if (index < 0 || index >= warp::kChannelCount) {
      return warp::WarpStatus::failure("channel " + std::to_string(channel.channel) +
                                       " is outside 1..4");
    }
    if (seen[static_cast<std::size_t>(index)]) {
      return warp::WarpStatus::failure(channelName(channel.channel) +
                                       " is in the job more than once");
    }
    seen[static_cast<std::size_t>(index)] = true;
    (inMask(channelMask, index) ? result.applied : result.leftOut).push_back(channel.channel);
  }
  std::sort(result.applied.begin(), result.applied.end());
  std::sort(result.leftOut.begin(), result.leftOut.end());
  if (result.applied.empty()) {
    return warp::WarpStatus::failure("the job holds none of the box's channels");
  }

  // Every channel is laid out and built on a copy first; the window's model takes the copy
  // only once all of them built, so a failure leaves everything as it was.
  auto trial = std::make_unique<warp::WarpModel>(model);
  for (const ChannelJob& channel : job.channels) {
    const int index = channel.channel - 1;
    if (!inMask(channelMask, index)) {
      continue;
    }
    // checkValues runs before each load, so an out-of-range value is reported by name rather than
    // as a build failure. Trial channels outside the mask keep the model's values.
    if (warp::WarpStatus status = checkValues(channel); !status) {
      return status;
    }
    if (warp::WarpStatus status = warp::loadWarpFileChannel(*trial, index, channel.warp);
        !status) {
      return warp::WarpStatus::failure("the warp for " + channelName(channel.channel) +
                                       " cannot be built: " + status.message());
    }
    trial->channel(index).AdjustStep = channel.AdjustStep;
    trial->channel(index).PatternIndex = channel.PatternIndex;
  }

  // From here on nothing can fail, so the model, pictures and uniformity tables change together
  // or, on any earlier return, not at all.
  model = std::move(*trial);
  for (const ChannelJob& channel : job.channels) {
    const int index = channel.channel - 1;
    if (!inMask(channelMask, index)) {
      continue;
    }
    copyKeptPicture(channel.picture, pictures[static_cast<std::size_t>(index)]);
    uniformity.UniGainTable(index) = channel.uniformityGain;
    uniformity.UniBiasTable(index) = channel.uniformityOffset;
  }
  return result;
}

}  // namespace korvel2::job
