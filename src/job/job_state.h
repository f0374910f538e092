// Between the window's models and a job: taking a job from what the window holds, building a
// job channel's tables on its own, and putting a job back into the window's models.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adjust/channel_picture.h"
#include "adjust/uniformity_tables.h"
#include "job/job.h"
#include "warp/warp_geometry.h"
#include "warp/warp_model.h"
#include "warp/warp_status.h"
#include "warp/warp_tables.h"

namespace korvel2::job {

// One channel of the window (0..3) as a job channel. The warp, step, pattern, the sent picture
// parameters, the uniformity switch and nodes are taken; the window's own state (the marker,
// the uniformity editor's cursor and last values) is left at its defaults, as a file does not
// keep it. finalGrid is what a table build of this state gives, made on a copy, so the model's
// FinalGrid and tables stay as they are and a channel never built this session has one too;
// should the state not build, it is the grid's unbuilt positions.
ChannelJob captureChannel(const warp::WarpModel& model, int channel,
                          const adjust::ChannelPicture& picture,
                          const adjust::UniformityTables& uniformity);

// The channels of channelMask (bit n for channel n, 0..3) that are laid out (have an output
// resolution), with the box and the time given.
Job captureJob(const warp::WarpModel& model, const adjust::PictureSettings& pictures,
               const adjust::UniformityTables& uniformity, std::uint32_t channelMask,
               std::string serial, std::optional<int> firmware, std::string savedAt);

// The current time, UTC, as a job keeps it: "2026-12-16T23:59:22Z".
std::string currentUtcTime();

// A job channel laid out on its own and built, ready to be sent to the box.
struct BuiltChannel {
  // 1..4, as in the job.
  int channel = 1;
  std::int32_t outputWidth = 0;
  std::int32_t outputHeight = 0;
  // Every grid point after the corner transform, in output pixels, [column][row].
  warp::PointGrid finalGrid{};
  warp::WarpTable xTable{};
  warp::WarpTable yTable{};
};

// A fresh model with the job channel laid out and built exactly as loading a warp settings file
// does for a channel the box has; its FinalGrid and tables are the channel's. Fails with the
// build's message (or for a channel outside 1..4).
warp::WarpResult<std::unique_ptr<warp::WarpModel>> laidOutChannel(const ChannelJob& channel);

// Lays a fresh model's channel out from the job channel exactly as loading a warp settings file
// does for a channel the box has, and builds its tables. Fails with the build's message (or for
// a channel outside 1..4).
warp::WarpResult<BuiltChannel> buildChannel(const ChannelJob& channel);

// What applyJob did, channels 1..4 in ascending order.
struct AppliedJob {
  // Restored into the models.
  std::vector<int> applied;
  // In the job but not in the box (not in channelMask): left out.
  std::vector<int> leftOut;
};

// Restores every job channel the box has (bit n of channelMask for channel n + 1): its warp laid
// out and built as a warp settings file's, its step and pattern, the sent picture parameters
// and the uniformity switch and nodes (the window's marker and uniformity editor state stay).
// Everything is checked first, each channel built on a copy of the model, so on failure (a
// value the box does not take, a warp that does not build, no job channel in the box) nothing
// changes. Undo stacks are untouched. Afterwards the model's FinalGrid and tables are those of
// the last channel applied; the caller shows its current channel (CopyGridToFinal) and sends.
warp::WarpResult<AppliedJob> applyJob(const Job& job, std::uint32_t channelMask,
                                      warp::WarpModel& model, adjust::PictureSettings& pictures,
                                      adjust::UniformityTables& uniformity);

}  // namespace korvel2::job
