// Jobs for the job tests: every field away from its default, so that a field lost or swapped
// on the way through a file shows.
#pragma once

#include "job/job.h"

namespace korvel2::job::testing {

inline ChannelJob editedChannel(int channel) {
  ChannelJob job;
  job.channel = channel;
  job.warp.OutputWidth = 1920;
  job.warp.OutputHeight = 1080;
  job.warp.GridMode = 3;
  for (int column = 0; column < warp::kGridLines; ++column) {
    for (int row = 0; row < warp::kGridLines; ++row) {
      // Different across and down, so a transposed grid does not read back equal.
      job.warp.GridOffset[column][row] = {column - row, 2 * row + channel};
      job.finalGrid[column][row] = {120.0f * column + 0.5f, 67.5f * row};
    }
  }
  job.warp.WarpCornerOffset = {{{-3, 4}, {5, -6}, {7, 8}, {-9, -10}}};
  job.AdjustStep = 4;
  job.PatternIndex = 5;
  job.picture.EdgeLeft = 200;
  job.picture.EdgeBottomShift = 33;
  job.picture.GammaTrans = 18;
  job.picture.CornerBR = -120;
  job.picture.NonTransOffsetG = 7;
  job.picture.ColorOffsetB = 61;
  job.picture.HZoom = 3;
  job.picture.HPan = 2;
  job.picture.OverLapTop = -450;
  job.picture.UniEnable = 1;
  for (int node = 0; node < adjust::UniformityGridRows * adjust::UniformityGridColumns; ++node) {
    job.uniformityGain[static_cast<std::size_t>(node)] = 8000 + node;
    job.uniformityOffset[static_cast<std::size_t>(node)] = node % 1000 - 512;
  }
  return job;
}

inline Job editedJob() {
  Job job;
  job.boxSerial = "TVX-0042";
  job.firmware = 3;
  job.savedAt = "2026-12-16T23:59:22Z";
  job.channels = {editedChannel(1), editedChannel(3)};
  return job;
}

}  // namespace korvel2::job::testing
