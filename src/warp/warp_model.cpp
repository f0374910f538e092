// Grid layout and the table build of WarpModel.
#include "warp/warp_model.h"

#include <cassert>

#include "warp/grid_completion.h"
#include "warp/grid_modes.h"
#include "warp/keystone.h"
#include "warp/saturating.h"
#include "warp/table_sampling.h"

namespace korvel2::warp {

namespace {

// Number of 16-pixel blocks across a size, rounded up (integer division toward zero).
std::int32_t blockCount(std::int32_t size) {
  // Ceiling of size / 16 for size >= 1. For example, 1920 gives 1919 / 16 + 1 = 120, 1921 gives
  // 121, and 1984 gives 124. Callers only pass sizes that isRepresentableResolution accepted.
  return (size - 1) / kSampleSpacing + 1;
}

// Default position of grid line `line` across `size` pixels: line * size / 16.
std::int32_t defaultLinePosition(int line, std::int32_t size) {
  return saturateToInt32(static_cast<std::int64_t>(line) * size / kLastGridLine);
}

}  // namespace

ChannelWarp& WarpModel::channel(Channel ch) {
  // Precondition: ch is 0..3. Only the assert checks it, and only in builds without NDEBUG.
  assert(ch >= 0 && ch < kChannelCount);
  return channels[ch];
}

const ChannelWarp& WarpModel::channel(Channel ch) const {
  assert(ch >= 0 && ch < kChannelCount);
  return channels[ch];
}

void WarpModel::SetGridMode(Channel ch, int mode) {
  // An invalid mode returns silently, leaving the mode and the counts as they were.
  if (!isValidGridMode(mode)) {
    return;
  }
  ChannelWarp& c = channel(ch);
  c.GridMode = mode;
  c.GridColumnCount = modeColumnCount(mode);
  c.GridRowCount = modeRowCount(mode);
}

WarpStatus WarpModel::SetOutputResolution(Channel ch, std::int32_t width, std::int32_t height) {
  // Checked before anything is written, so a refused size leaves the channel untouched.
  if (!isRepresentableResolution(width, height)) {
    return WarpStatus::failure("output size " + std::to_string(width) + " x " +
                               std::to_string(height) + " is outside 1..1984 x 1..1232");
  }
  ChannelWarp& c = channel(ch);
  c.OutputWidth = width;
  c.OutputHeight = height;
  // SetOutputResolution is what makes BlockCountX at least 1; snapshotChannel reads that as "laid
  // out".
  c.BlockCountX = blockCount(width);
  c.BlockCountY = blockCount(height);
  // Must come after the new OutputWidth and OutputHeight are stored, because the defaults are
  // derived from them.
  ResetGridDefaults(ch);
  // The tables are shared by all channels, so this resets whatever channel was last built, not
  // only ch.
  ResetWarpTables();
  return WarpStatus::success();
}

void WarpModel::ResetGridDefaults(Channel ch) {
  ChannelWarp& c = channel(ch);
  for (int line = 0; line < kGridLines; ++line) {
    c.ColumnX[line] = defaultLinePosition(line, c.OutputWidth);
    c.RowY[line] = defaultLinePosition(line, c.OutputHeight);
  }
  for (int k = 0; k < kGridLines; ++k) {
    for (int j = 0; j < kGridLines; ++j) {
      const GridPoint point{static_cast<float>(c.ColumnX[k]), static_cast<float>(c.RowY[j])};
      c.GridPos[k][j] = point;
      // FinalGrid is shared, so resetting any channel also replaces the preview grid.
      FinalGrid[k][j] = point;
      c.GridOffset[k][j] = {};
    }
  }
  for (int corner = 0; corner < kCornerCount; ++corner) {
    // Each corner's base is the default position of the grid point that kCornerGridPoints assigns
    // to it.
    const CursorPosition at = kCornerGridPoints[corner];
    c.WarpCornerBase[corner] = c.GridPos[at.column][at.row];
    c.WarpCornerPos[corner] = c.WarpCornerBase[corner];
    c.WarpCornerOffset[corner] = {};
  }
}

void WarpModel::UpdateGrid(Channel ch) {
  ChannelWarp& c = channel(ch);
  for (int k = 0; k < kGridLines; ++k) {
    for (int j = 0; j < kGridLines; ++j) {
      const GridPoint& point = c.GridPos[k][j];
      // Both sides are in double, and the difference is truncated toward zero. For example, x =
      // 603.7 against a column at 600 gives an offset of 3; x = 596.5 gives -3.
      c.GridOffset[k][j] = {truncateToInt32(static_cast<double>(point.x) - c.ColumnX[k]),
                            truncateToInt32(static_cast<double>(point.y) - c.RowY[j])};
    }
  }
}

void WarpModel::RenewGrid(Channel ch) {
  ChannelWarp& c = channel(ch);
  for (int k = 0; k < kGridLines; ++k) {
    for (int j = 0; j < kGridLines; ++j) {
      const OffsetPair& offset = c.GridOffset[k][j];
      // The inverse of UpdateGrid. Positions rebuilt this way have whole-pixel offsets, so any
      // fraction dropped by UpdateGrid is lost.
      c.GridPos[k][j] = {offsetPosition(c.ColumnX[k], offset.x),
                         offsetPosition(c.RowY[j], offset.y)};
    }
  }
  for (int corner = 0; corner < kCornerCount; ++corner) {
    const GridPoint& base = c.WarpCornerBase[corner];
    const OffsetPair& offset = c.WarpCornerOffset[corner];
    // The sum is formed in double and then narrowed to float.
    c.WarpCornerPos[corner] = {static_cast<float>(static_cast<double>(base.x) + offset.x),
                               static_cast<float>(static_cast<double>(base.y) + offset.y)};
  }
}

void WarpModel::CopyGridToFinal(Channel ch) {
  FinalGrid = channel(ch).GridPos;
}

void WarpModel::selectGridMode(Channel ch, int mode) {
  // Checked here as well, so an invalid mode does not reset the cursor.
  if (!isValidGridMode(mode)) {
    return;
  }
  channel(ch).GridCursor = {0, 0};
  SetGridMode(ch, mode);
  // Offsets are re-derived from the current positions after the mode change, so no point moves on
  // screen.
  UpdateGrid(ch);
}

WarpStatus WarpModel::BuildWarpTables(Channel ch) {
  ChannelWarp& c = channel(ch);
  // Each stage stops the build on failure and later stages do not run. XTable and YTable then keep
  // their earlier or partly written contents.
  if (WarpStatus status = completeGrid(c); !status) {
    return status;
  }
  // Writes the corner-transformed grid into the shared FinalGrid, which the sampling step reads.
  if (WarpStatus status = ApplyKeystone(c, FinalGrid); !status) {
    return status;
  }
  return sampleWarpTables(c, FinalGrid, XTable, YTable);
}

void WarpModel::ResetWarpTables() {
  warp::ResetWarpTables(XTable, YTable);
}

}  // namespace korvel2::warp
