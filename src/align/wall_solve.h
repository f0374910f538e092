// From a fitted camera model to the warp and blend that make the channels fill the wall: each
// channel's grid point (k, j) is moved to the output pixel the camera model maps onto the
// same relative place in the channel's tile, and each side that overlaps a neighbour gets an
// edge blend as wide as the overlap.
#pragma once

#include <string>
#include <vector>

#include <Eigen/Core>

#include "align/camera_model.h"
#include "align/channel_geometry.h"
#include "align/wall_layout.h"
#include "job/job.h"
#include "warp/warp_geometry.h"
#include "warp/warp_status.h"

namespace korvel2::align {

// Where source pixel `source` of a channel of the given size belongs on the wall: the same
// relative place inside the channel's tile (source x / width across it, y / height down), in
// undistorted camera pixels.
Eigen::Vector2d tileTarget(const WallTile& tile, const ChannelGeometry& channel,
                           const Eigen::Vector2d& source);

// Every grid point's ideal output position: the output pixel the camera model maps onto the
// tile target of the point's default position. [column][row].
using IdealGrid = warp::GridArray<Eigen::Vector2d>;
IdealGrid idealGrid(const CameraModel& model, const WallTile& tile, const ChannelGeometry& channel);

struct ChannelSolution {
  int channel = 1;
  IdealGrid ideal{};
  // The largest distance from a point of the built final grid to its ideal place, in output
  // pixels (rounding alone gives up to 0.71).
  double largestGridError = 0.0;
  // Values the box could not take and what was done instead, and parts of the tile the
  // channel's picture cannot reach. One sentence each, naming the channel.
  std::vector<std::string> notes;
};

struct WallSolution {
  // The starting job with every tile's channel replaced: warp in the 17 x 17 mode with the
  // solved offsets (corners at rest), blend widths of the overlapping sides, blend shifts 0,
  // and the final grid a build of it gives. Channels without a tile stay as they were.
  job::Job job;
  std::vector<ChannelSolution> channels;
};

// `base` is the box's present job: it gives each channel's output size and everything the
// alignment leaves alone. Fails for a bad layout, a tile whose channel is not in `base` or not
// in the model, or a warp that does not build.
warp::WarpResult<WallSolution> solveWall(const CameraModel& model, const WallLayout& layout,
                                         const job::Job& base);

}  // namespace korvel2::align
