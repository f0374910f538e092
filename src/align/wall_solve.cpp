/*
 * Turns a fitted camera model and a wall layout into a job that makes each tiled channel fill its
 * tile. For every grid point it finds the output pixel the model maps onto the point's place in
 * the tile, and writes that as a rounded offset from the default grid. It then pushes apart points
 * that would cross, sets edge-blend widths on the sides that overlap a neighbour, builds the
 * channel and records how far the built grid lands from the ideal. All work is done on a copy of
 * the base job, so a failing tile returns only a status. Notes record values the box would not
 * take and tile edges the picture cannot reach.
 */
#include "align/wall_solve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "adjust/picture_parameters.h"
#include "job/job_state.h"

namespace korvel2::align {

namespace {

// The 17 x 17 mode: every grid point is a control point.
constexpr std::int32_t kEveryPointMode = 6;
// Neighbouring grid points stay at least this far apart along their row or column, as the
// point editor keeps them: closer points make the box's interpolation fold or fail.
constexpr std::int32_t kMinimumGap = 2;

std::string channelName(int channel) { return "channel " + std::to_string(channel); }

std::int32_t roundToInt32(double value) {
  // Rounds halves away from zero and clamps into the int32 range before the cast, because casting
  // an out-of-range double is undefined.
  const double limited = std::clamp(std::round(value), double{std::numeric_limits<std::int32_t>::min()},
                                    double{std::numeric_limits<std::int32_t>::max()});
  return static_cast<std::int32_t>(limited);
}

// Pulls grid points that would reach or pass their predecessor along a row (a column) back to
// kMinimumGap beyond it; returns how many moved.
int keepGridOrdered(const ChannelGeometry& channel, warp::OffsetGrid& offsets) {
  // The first pass walks each row left to right and the second walks each column top to bottom.
  // Each point is compared with its already-corrected predecessor, so a run of crossed points is
  // spread out in steps of kMinimumGap.
  int moved = 0;
  for (int j = 0; j < warp::kGridLines; ++j) {
    for (int k = 1; k < warp::kGridLines; ++k) {
      // The sums are taken in 64 bits so that large offsets cannot overflow during the comparison.
      const std::int64_t previous = std::int64_t{channel.columnX[k - 1]} + offsets[k - 1][j].x;
      const std::int64_t here = std::int64_t{channel.columnX[k]} + offsets[k][j].x;
      if (here < previous + kMinimumGap) {
        // Example: columnX 0 and 32 with offsets 10 and -25 put the points at 10 and 7. Since 7 <
        // 12, the offset becomes 12 - 32 = -20, placing the point at 12.
        offsets[k][j].x = static_cast<std::int32_t>(previous + kMinimumGap - channel.columnX[k]);
        ++moved;
      }
    }
  }
  for (int k = 0; k < warp::kGridLines; ++k) {
    for (int j = 1; j < warp::kGridLines; ++j) {
      const std::int64_t previous = std::int64_t{channel.rowY[j - 1]} + offsets[k][j - 1].y;
      const std::int64_t here = std::int64_t{channel.rowY[j]} + offsets[k][j].y;
      if (here < previous + kMinimumGap) {
        offsets[k][j].y = static_cast<std::int32_t>(previous + kMinimumGap - channel.rowY[j]);
        ++moved;
      }
    }
  }
  return moved;
}

// round(overlap * size) for a side that overlaps a neighbour, 0 for one that does not, held to
// what the box takes (0, or smallestOn..maximum).
std::int32_t blendWidth(adjust::PictureField field, bool overlapping, double overlap,
                        std::int32_t size, const char* side, int channel,
                        std::vector<std::string>& notes) {
  if (!overlapping) {
    return 0;
  }
  // Example: an overlap of 0.2 on a 1920-pixel side asks for 384 pixels.
  const std::int32_t wanted = roundToInt32(overlap * size);
  const adjust::PictureParameter row = *adjust::pictureParameter(field);
  // A value the parameter accepts passes unchanged, and so does 0, which turns the blend off.
  if (wanted == 0 || row.accepts(wanted)) {
    return wanted;
  }
  // Otherwise the value is clamped into smallestOn..maximum, so a nonzero request never becomes 0
  // and the blend stays on.
  const std::int32_t taken = std::clamp(wanted, row.smallestOn, row.maximum);
  notes.push_back(channelName(channel) + ": the " + side + " blend would be " +
                  std::to_string(wanted) + " pixels wide; the box takes " +
                  std::to_string(row.smallestOn) + ".." + std::to_string(row.maximum) +
                  ", so it is " + std::to_string(taken));
  return taken;
}

// How far the ideal grid reaches beyond the channel's frame on each side, as notes: the tile's
// edge there stays unlit.
void noteUnreachableParts(const IdealGrid& ideal, const ChannelGeometry& channel, int number,
                          std::vector<std::string>& notes) {
  // Each side's value is how far the farthest ideal point lies past that side of the frame.
  // Starting at 0 means sides the grid stays inside produce no note. Example: a point at x = -3.2
  // gives left = 3.2, reported as 4 pixels.
  double left = 0.0, right = 0.0, top = 0.0, bottom = 0.0;
  for (int k = 0; k < warp::kGridLines; ++k) {
    for (int j = 0; j < warp::kGridLines; ++j) {
      const Eigen::Vector2d& p = ideal[k][j];
      left = std::max(left, -p.x());
      right = std::max(right, p.x() - channel.width);
      top = std::max(top, -p.y());
      bottom = std::max(bottom, p.y() - channel.height);
    }
  }
  const auto note = [&](double beyond, const char* side) {
    // Half a pixel is rounding, not a gap in the picture.
    if (beyond > 0.5) {
      notes.push_back(channelName(number) + ": the picture does not reach the " + side +
                      " of its tile (short by " + std::to_string(static_cast<int>(std::ceil(beyond))) +
                      " output pixels); that part stays dark");
    }
  };
  note(left, "left edge");
  note(right, "right edge");
  note(top, "top edge");
  note(bottom, "bottom edge");
}

}  // namespace

Eigen::Vector2d tileTarget(const WallTile& tile, const ChannelGeometry& channel,
                           const Eigen::Vector2d& source) {
  // Example: source (960, 540) on a 1920 x 1080 frame, with a tile from x 100 to 700 and y 50 to
  // 400, gives (100 + 0.5 × 600, 50 + 0.5 × 350) = (400, 225).
  return {tile.area.x0 + source.x() / channel.width * tile.area.width(),
          tile.area.y0 + source.y() / channel.height * tile.area.height()};
}

IdealGrid idealGrid(const CameraModel& model, const WallTile& tile, const ChannelGeometry& channel) {
  IdealGrid ideal{};
  for (int k = 0; k < warp::kGridLines; ++k) {
    for (int j = 0; j < warp::kGridLines; ++j) {
      // This is the point's default output position, which tileTarget scales into the tile.
      // outputAt then maps the resulting camera point back into the channel's output.
      const Eigen::Vector2d point(channel.columnX[k], channel.rowY[j]);
      ideal[k][j] = model.outputAt(tile.channel, tileTarget(tile, channel, point));
    }
  }
  return ideal;
}

warp::WarpResult<WallSolution> solveWall(const CameraModel& model, const WallLayout& layout,
                                         const job::Job& base) {
  if (warp::WarpStatus valid = checkWallLayout(layout); !valid) {
    return valid;
  }
  WallSolution solution;
  solution.job = base;
  // Tiles are handled in row order. The first failing tile ends the solve and discards the
  // channels already done.
  for (const WallTile& tile : wallTiles(layout)) {
    const std::string name = channelName(tile.channel);
    auto found = std::find_if(solution.job.channels.begin(), solution.job.channels.end(),
                              [&](const job::ChannelJob& c) { return c.channel == tile.channel; });
    if (found == solution.job.channels.end()) {
      return warp::WarpStatus::failure(name + " has a tile but is not in the box");
    }
    if (!model.outputToCamera.contains(tile.channel)) {
      return warp::WarpStatus::failure(name + " has a tile but the camera did not see it");
    }
    job::ChannelJob& channelJob = *found;
    auto geometry = channelGeometry(channelJob.warp.OutputWidth, channelJob.warp.OutputHeight);
    if (!geometry) {
      return warp::WarpStatus::failure(name + ": " + geometry.message());
    }
    const ChannelGeometry& frame = geometry.value();

    ChannelSolution result;
    result.channel = tile.channel;
    result.ideal = idealGrid(model, tile, frame);
    for (int k = 0; k < warp::kGridLines; ++k) {
      for (int j = 0; j < warp::kGridLines; ++j) {
        // A non-finite ideal point means the model could not map the target. It is caught here,
        // before rounding would cast it.
        if (!result.ideal[k][j].allFinite()) {
          return warp::WarpStatus::failure(name + ": its tile lies where the camera model "
                                           "places no part of its picture");
        }
      }
    }

    warp::WarpFileChannel& w = channelJob.warp;
    w.GridMode = kEveryPointMode;
    // The corner offsets are cleared, so that only the grid offsets move the points.
    w.WarpCornerOffset = {};
    for (int k = 0; k < warp::kGridLines; ++k) {
      for (int j = 0; j < warp::kGridLines; ++j) {
        // Each offset is the ideal position minus the default one, rounded to whole pixels on each
        // axis.
        w.GridOffset[k][j] = {roundToInt32(result.ideal[k][j].x() - frame.columnX[k]),
                              roundToInt32(result.ideal[k][j].y() - frame.rowY[j])};
      }
    }
    // This runs after rounding, so the minimum gap holds on the integers that are actually sent.
    if (const int moved = keepGridOrdered(frame, w.GridOffset); moved > 0) {
      result.notes.push_back(name + ": " + std::to_string(moved) +
                             " grid points would reach or pass their neighbour; they were kept " +
                             std::to_string(kMinimumGap) + " pixels beyond it");
    }
    noteUnreachableParts(result.ideal, frame, tile.channel, result.notes);

    adjust::ChannelPicture& picture = channelJob.picture;
    using adjust::ChannelPicture;
    // A side blends only if a tile lies beyond it. In a 2 x 1 wall, column 0 gets only a right
    // blend and column 1 only a left one.
    const bool hasLeft = tile.column > 0;
    const bool hasRight = tile.column < layout.columns - 1;
    const bool hasTop = tile.row > 0;
    const bool hasBottom = tile.row < layout.rows - 1;
    // Horizontal blends are sized from the frame width and vertical ones from the frame height.
    picture.EdgeLeft = blendWidth(&ChannelPicture::EdgeLeft, hasLeft, layout.overlap, frame.width,
                                  "left", tile.channel, result.notes);
    picture.EdgeRight = blendWidth(&ChannelPicture::EdgeRight, hasRight, layout.overlap,
                                   frame.width, "right", tile.channel, result.notes);
    picture.EdgeTop = blendWidth(&ChannelPicture::EdgeTop, hasTop, layout.overlap, frame.height,
                                 "top", tile.channel, result.notes);
    picture.EdgeBottom = blendWidth(&ChannelPicture::EdgeBottom, hasBottom, layout.overlap,
                                    frame.height, "bottom", tile.channel, result.notes);
    // Whatever shifts the base job had are set to 0.
    picture.EdgeLeftShift = picture.EdgeRightShift = 0;
    picture.EdgeTopShift = picture.EdgeBottomShift = 0;

    // Building gives the final grid the box would produce. Its distance from the ideal grid shows
    // the combined effect of rounding and of the gap enforcement.
    auto built = job::buildChannel(channelJob);
    if (!built) {
      return warp::WarpStatus::failure(name + ": the solved warp does not build: " +
                                       built.message());
    }
    // The built grid is kept in the job, so the solution carries the final grid along with the
    // settings that produce it.
    channelJob.finalGrid = built.value().finalGrid;
    for (int k = 0; k < warp::kGridLines; ++k) {
      for (int j = 0; j < warp::kGridLines; ++j) {
        const warp::GridPoint& p = channelJob.finalGrid[k][j];
        result.largestGridError = std::max(
            result.largestGridError, (Eigen::Vector2d(p.x, p.y) - result.ideal[k][j]).norm());
      }
    }
    solution.channels.push_back(std::move(result));
  }
  return solution;
}

}  // namespace korvel2::align
