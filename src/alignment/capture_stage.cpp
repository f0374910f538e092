/*
 * Builds the jobs the box is sent during an alignment. neutralChannel resets one channel but keeps
 * its number, output size and adjust step. captureStage applies that to the listed channels of a
 * copy of base, optionally taking their warps from a solved job. channelsOf filters a job down to
 * the listed channels.
 */
#include "alignment/capture_stage.h"

#include <algorithm>

#include "adjust/uniformity_tables.h"

namespace korvel2::alignment {

namespace {

bool isAmong(int channel, const std::vector<int>& channels) {
  return std::find(channels.begin(), channels.end(), channel) != channels.end();
}

const job::ChannelJob* findChannel(const job::Job& job, int channel) {
  for (const job::ChannelJob& candidate : job.channels) {
    if (candidate.channel == channel) {
      return &candidate;
    }
  }
  return nullptr;
}

}  // namespace

job::ChannelJob neutralChannel(const job::ChannelJob& channel) {
  job::ChannelJob neutral;
  neutral.channel = channel.channel;
  neutral.warp.OutputWidth = channel.warp.OutputWidth;
  neutral.warp.OutputHeight = channel.warp.OutputHeight;
  neutral.AdjustStep = channel.AdjustStep;
  // Every neutral channel shows the capture pattern, and warp fields other than the output size
  // keep their defaults.
  neutral.PatternIndex = kCapturePatternIndex;
  // The defaults are the neutral values: no blend, unity colour, uniformity off, no zoom.
  neutral.picture = adjust::ChannelPicture{};
  neutral.uniformityGain.fill(adjust::UnityGain);
  neutral.uniformityOffset.fill(0);
  return neutral;
}

job::Job captureStage(const job::Job& base, const std::vector<int>& channels,
                      const job::Job* warpsFrom) {
  job::Job stage = base;
  for (job::ChannelJob& channel : stage.channels) {
    if (!isAmong(channel.channel, channels)) {
      continue;
    }
    job::ChannelJob neutral = neutralChannel(channel);
    if (warpsFrom != nullptr) {
      // A channel missing from warpsFrom keeps the rest-position warp. Only the warp is taken from
      // the solved job; picture and uniformity stay neutral.
      if (const job::ChannelJob* solved = findChannel(*warpsFrom, channel.channel)) {
        neutral.warp = solved->warp;
      }
    }
    channel = std::move(neutral);
  }
  return stage;
}

job::Job channelsOf(const job::Job& job, const std::vector<int>& channels) {
  job::Job chosen = job;
  // The job's other fields and its channel order are kept. A listed channel that the job lacks is
  // simply absent from the result.
  std::erase_if(chosen.channels,
                [&](const job::ChannelJob& c) { return !isAmong(c.channel, channels); });
  return chosen;
}

}  // namespace korvel2::alignment
