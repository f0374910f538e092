// Undo and reset of WarpModel.
#include "warp/warp_model.h"

#include "warp/grid_modes.h"
#include "warp/saturating.h"

namespace korvel2::warp {

void WarpModel::Push_Undo_Data(Channel ch) {
  ChannelWarp& c = channel(ch);
  const auto [column, row] = c.GridCursor;
  const OffsetPair offset = c.GridMode != kCornerMode
                                ? c.GridOffset[column][row]
                                : c.WarpCornerOffset[cornerOfCursor(c.GridCursor)];
  c.UndoStack.push({c.GridMode, column, row, offset.x, offset.y});
}

std::optional<UndoRecord> WarpModel::restoreUndoRecord(Channel ch) {
  ChannelWarp& c = channel(ch);
  std::optional<UndoRecord> record = c.UndoStack.pop();
  if (!record) {
    return std::nullopt;
  }
  c.GridCursor = {record->column, record->row};
  const OffsetPair offset{record->x, record->y};
  if (record->mode != kCornerMode) {
    c.GridOffset[record->column][record->row] = offset;
    c.GridPos[record->column][record->row] = {offsetPosition(c.ColumnX[record->column], offset.x),
                                              offsetPosition(c.RowY[record->row], offset.y)};
  } else {
    const int corner = cornerOfCursor(c.GridCursor);
    const GridPoint& base = c.WarpCornerBase[corner];
    c.WarpCornerOffset[corner] = offset;
    c.WarpCornerPos[corner] = {static_cast<float>(static_cast<double>(base.x) + offset.x),
                               static_cast<float>(static_cast<double>(base.y) + offset.y)};
  }
  return record;
}

WarpStatus WarpModel::buildTablesInMode(Channel ch, int mode) {
  const int shownMode = channel(ch).GridMode;
  SetGridMode(ch, mode);
  WarpStatus status = BuildWarpTables(ch);
  SetGridMode(ch, shownMode);
  return status;
}

UndoResult WarpModel::Pop_Undo_Data(Channel ch) {
  UndoResult result;
  result.record = restoreUndoRecord(ch);
  if (result.record) {
    result.build = buildTablesInMode(ch, result.record->mode);
  }
  return result;
}

void WarpModel::resetWarp(Channel ch) {
  ResetGridDefaults(ch);
  ResetWarpTables();
  channel(ch).UndoStack.clear();
}

}  // namespace korvel2::warp
