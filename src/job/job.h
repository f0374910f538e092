// A job: everything the window can send to a box, for every channel, with the box it was made
// for. Saved as a ".k2job" file (versioned JSON, described in docs/job-file.md), kept per box
// as the last session, and sent to a box whole by the window and by korvel2-cli.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "adjust/channel_picture.h"
#include "adjust/uniformity_tables.h"
#include "warp/warp_file_format.h"
#include "warp/warp_geometry.h"

namespace korvel2::job {

// The format version this program writes and the only one it reads.
inline constexpr int kJobFormatVersion = 1;

struct ChannelJob {
  // 1..4, as the user reads it.
  int channel = 1;
  // Output resolution, grid mode, every control-point offset and the corner values, exactly
  // as a warp settings file holds them.
  warp::WarpFileChannel warp{};
  // Step of a point move in pixels, 1..64, and the test pattern 0..7.
  std::int32_t AdjustStep = 8;
  std::int32_t PatternIndex = 0;
  // Blend, curve, black levels, colour, uniformity switch and video wall: the sent parameters
  // are the rows of adjust::kPictureParameters, plus UniEnable. The uniformity editor's
  // cursor and last values are window state and are not kept.
  adjust::ChannelPicture picture{};
  // The uniformity nodes of rows 0..UniformityGridRows-1 (the entries beyond are not kept and
  // read back as 0).
  adjust::UniformityTable uniformityGain{};
  adjust::UniformityTable uniformityOffset{};
  // Where a table build of this channel's state puts every grid point, in output pixels,
  // [column][row]. Written for readers of the file; loading restores the editable state above
  // and ignores it.
  warp::PointGrid finalGrid{};

  friend bool operator==(const ChannelJob&, const ChannelJob&) = default;
};

struct Job {
  // The box the job was made on: its USB serial (or port path where it has none) and firmware
  // version; empty when made without a box.
  std::string boxSerial;
  std::optional<int> firmware;
  // When it was saved, UTC, ISO 8601 ("2026-12-16T23:59:22Z").
  std::string savedAt;
  // Present channels in ascending order, each channel at most once.
  std::vector<ChannelJob> channels;

  friend bool operator==(const Job&, const Job&) = default;
};

}  // namespace korvel2::job
