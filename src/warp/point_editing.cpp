// Cursor moves, neighbour limits and the grid move of WarpModel.
#include "warp/warp_model.h"

#include "warp/grid_modes.h"
#include "warp/saturating.h"

namespace korvel2::warp {

namespace {

// One axis of a cursor move: wrap at the ends, else walk on to the next control line in the
// direction of the move.
std::int32_t stepToControlLine(std::int32_t line, int delta,
                               const std::array<std::uint8_t, kGridLines>& active) {
  line += delta;
  if (line < 0) {
    return kLastGridLine;
  }
  if (line > kLastGridLine) {
    return 0;
  }
  if (delta > 0) {
    while (line < kGridLines && active[line] == 0) {
      ++line;
    }
  } else {
    while (line > 0 && active[line] == 0) {
      --line;
    }
  }
  return line;
}

// The neighbour limit along one axis: `base` + `candidate` is the proposed absolute
// coordinate, `previous` and `next` the coordinates of the adjacent grid points on that axis
// (absent at the frame edges). A proposal that reaches or passes a neighbour stops 2 pixels
// short of it.
std::int32_t limitToNeighbours(std::int32_t base, std::int32_t candidate, const float* previous,
                               const float* next) {
  const std::int64_t position = static_cast<std::int64_t>(base) + candidate;
  if (next != nullptr) {
    const std::int64_t limit = truncateToInt32(*next);
    if (position >= limit) {
      return saturateToInt32(limit - 2 - base);
    }
  }
  if (previous != nullptr) {
    const std::int64_t limit = truncateToInt32(*previous);
    if (position <= limit) {
      return saturateToInt32(limit + 2 - base);
    }
  }
  return candidate;
}

}  // namespace

void WarpModel::MoveGridCursor(Channel ch, int dx, int dy) {
  ChannelWarp& c = channel(ch);
  if (!isValidGridMode(c.GridMode)) {
    return;
  }
  if (dx != 0) {
    c.GridCursor.column = stepToControlLine(c.GridCursor.column, dx, ModeColumnActive[c.GridMode]);
  }
  if (dy != 0) {
    c.GridCursor.row = stepToControlLine(c.GridCursor.row, dy, ModeRowActive[c.GridMode]);
  }
}

std::int32_t WarpModel::CheckXValueRange(Channel ch, std::int32_t candidate) const {
  const ChannelWarp& c = channel(ch);
  const auto [k, j] = c.GridCursor;
  return limitToNeighbours(c.ColumnX[k], candidate, k > 0 ? &c.GridPos[k - 1][j].x : nullptr,
                           k < kLastGridLine ? &c.GridPos[k + 1][j].x : nullptr);
}

std::int32_t WarpModel::CheckYValueRange(Channel ch, std::int32_t candidate) const {
  const ChannelWarp& c = channel(ch);
  const auto [k, j] = c.GridCursor;
  return limitToNeighbours(c.RowY[j], candidate, j > 0 ? &c.GridPos[k][j - 1].y : nullptr,
                           j < kLastGridLine ? &c.GridPos[k][j + 1].y : nullptr);
}

GridMoveResult WarpModel::moveGridPoint(Channel ch, GridDirection direction) {
  ChannelWarp& c = channel(ch);
  const std::int64_t step = FineStep != 0 ? FineStep : c.AdjustStep;
  const bool vertical = direction == GridDirection::Up || direction == GridDirection::Down;
  const std::int64_t delta =
      (direction == GridDirection::Up || direction == GridDirection::Left) ? -step : step;
  const auto [column, row] = c.GridCursor;

  MoveOutcome outcome;
  if (c.GridMode != kCornerMode) {
    OffsetPair& offset = c.GridOffset[column][row];
    const std::int32_t current = vertical ? offset.y : offset.x;
    const std::int64_t proposed = current + delta;
    if (!fitsInt32(proposed)) {
      return {};  // an offset beyond 32 bits cannot be stored: treated as the limit
    }
    const std::int32_t accepted = vertical
                                      ? CheckYValueRange(ch, static_cast<std::int32_t>(proposed))
                                      : CheckXValueRange(ch, static_cast<std::int32_t>(proposed));
    if (accepted == current) {
      return {};
    }
    Push_Undo_Data(ch);
    if (vertical) {
      offset.y = accepted;
      c.GridPos[column][row].y = offsetPosition(c.RowY[row], accepted);
    } else {
      offset.x = accepted;
      c.GridPos[column][row].x = offsetPosition(c.ColumnX[column], accepted);
    }
    outcome = MoveOutcome::PointMoved;
  } else {
    Push_Undo_Data(ch);
    const int corner = cornerOfCursor(c.GridCursor);
    std::int32_t& offset = vertical ? c.WarpCornerOffset[corner].y : c.WarpCornerOffset[corner].x;
    offset = saturateToInt32(offset + delta);
    const float base = vertical ? c.WarpCornerBase[corner].y : c.WarpCornerBase[corner].x;
    float& position = vertical ? c.WarpCornerPos[corner].y : c.WarpCornerPos[corner].x;
    position = static_cast<float>(static_cast<double>(base) + offset);
    outcome = MoveOutcome::CornerMoved;
  }
  return {outcome, BuildWarpTables(ch)};
}

}  // namespace korvel2::warp
