// Undo, Redo and reset of WarpModel.
#include "warp/warp_model.h"

#include <utility>

#include "warp/grid_modes.h"
#include "warp/saturating.h"

namespace korvel2::warp {

namespace {

// The point (or corner) a record names, as it is now: what undoing or redoing the record
// replaces.
UndoRecord pointNow(const ChannelWarp& c, const UndoRecord& record) {
  // In the corner mode, the record's column and row name a grid point, and cornerOfCursor maps
  // that point to the frame corner it stores.
  const OffsetPair offset =
      record.mode != kCornerMode
          ? c.GridOffset[record.column][record.row]
          : c.WarpCornerOffset[cornerOfCursor({record.column, record.row})];
  // Same mode and cursor as the record, with the offset as it is now.
  return {record.mode, record.column, record.row, offset.x, offset.y};
}

// Puts a record's cursor and offset back.
void applyPointRecord(ChannelWarp& c, const UndoRecord& record) {
  c.GridCursor = {record.column, record.row};
  const OffsetPair offset{record.x, record.y};
  if (record.mode != kCornerMode) {
    c.GridOffset[record.column][record.row] = offset;
    // Only this point's position is recomputed, so just that point moves. The tables are not
    // rebuilt here.
    c.GridPos[record.column][record.row] = {offsetPosition(c.ColumnX[record.column], offset.x),
                                            offsetPosition(c.RowY[record.row], offset.y)};
  } else {
    // The corner is found from the cursor that was just restored, so it matches the one the record
    // named.
    const int corner = cornerOfCursor(c.GridCursor);
    const GridPoint& base = c.WarpCornerBase[corner];
    c.WarpCornerOffset[corner] = offset;
    c.WarpCornerPos[corner] = {static_cast<float>(static_cast<double>(base.x) + offset.x),
                               static_cast<float>(static_cast<double>(base.y) + offset.y)};
  }
}

void dropRedo(ChannelWarp& c) {
  c.RedoStack.clear();
  c.RedoSnapshots.clear();
}

}  // namespace

void WarpModel::Push_Undo_Data(Channel ch) {
  ChannelWarp& c = channel(ch);
  // Captures the offset before the edit, so it has to be pushed before the point or corner
  // changes.
  const auto [column, row] = c.GridCursor;
  const OffsetPair offset = c.GridMode != kCornerMode
                                ? c.GridOffset[column][row]
                                : c.WarpCornerOffset[cornerOfCursor(c.GridCursor)];
  c.UndoStack.push({c.GridMode, column, row, offset.x, offset.y});
  // Any new edit invalidates everything that could be redone, both point records and snapshots.
  dropRedo(c);
}

std::optional<UndoRecord> WarpModel::restoreUndoRecord(Channel ch) {
  ChannelWarp& c = channel(ch);
  std::optional<UndoRecord> record = c.UndoStack.pop();
  if (!record) {
    return std::nullopt;
  }
  // The current state is kept for Redo before the record overwrites it.
  c.RedoStack.push(pointNow(c, *record));
  applyPointRecord(c, *record);
  return record;
}

WarpStatus WarpModel::buildTablesInMode(Channel ch, int mode) {
  // The record's mode can differ from the one shown. The shown mode is put back whether or not the
  // build succeeds. SetGridMode only touches the mode and counts, so switching temporarily moves
  // no points.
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
    // Nothing is built when the stack was empty, so `build` stays a success.
    result.build = buildTablesInMode(ch, result.record->mode);
  }
  return result;
}

void WarpModel::resetWarp(Channel ch) {
  // The snapshot is taken before the defaults are applied, so Undo returns to the warp as it was
  // before the reset.
  pushChannelStep(ch, snapshotChannel(ch));
  ResetGridDefaults(ch);
  ResetWarpTables();
}

ChannelSnapshot WarpModel::snapshotChannel(Channel ch) const {
  const ChannelWarp& c = channel(ch);
  ChannelSnapshot snapshot;
  snapshot.warp = {c.OutputWidth, c.OutputHeight, c.GridMode, c.GridOffset, c.WarpCornerOffset};
  // A channel that SetOutputResolution never accepted a size for is not laid out.
  // restoreChannelWarp then copies its values without a build.
  snapshot.laidOut = c.BlockCountX > 0;
  snapshot.GridCursor = c.GridCursor;
  return snapshot;
}

void WarpModel::pushChannelStep(Channel ch, ChannelSnapshot before) {
  ChannelWarp& c = channel(ch);
  // The snapshot is keyed by the current number of point records. undoStep later compares it with
  // the depth at that time, through onTop, to decide whether this whole-channel step is the
  // newest.
  c.UndoSnapshots.push(c.UndoStack.depth(), std::move(before));
  dropRedo(c);
}

WarpStatus WarpModel::restoreChannelWarp(Channel ch, const ChannelSnapshot& snapshot) {
  ChannelWarp& c = channel(ch);
  const WarpFileChannel& stored = snapshot.warp;
  // The size is not passed through SetOutputResolution, which would refuse an unset 0 x 0 channel.
  if (!snapshot.laidOut) {
    c.OutputWidth = stored.OutputWidth;
    c.OutputHeight = stored.OutputHeight;
    c.GridMode = stored.GridMode;
    c.GridOffset = stored.GridOffset;
    c.WarpCornerOffset = stored.WarpCornerOffset;
    c.GridCursor = snapshot.GridCursor;
    return WarpStatus::success();
  }
  // The order matters: SetOutputResolution resets every offset to zero, so the stored offsets must
  // be written after it. RenewGrid then turns those offsets into positions.
  SetGridMode(ch, stored.GridMode);
  if (WarpStatus status = SetOutputResolution(ch, stored.OutputWidth, stored.OutputHeight);
      !status) {
    // If the size is refused, the mode has already been changed, but nothing else has.
    return status;
  }
  c.GridOffset = stored.GridOffset;
  c.WarpCornerOffset = stored.WarpCornerOffset;
  c.GridCursor = snapshot.GridCursor;
  RenewGrid(ch);
  return BuildWarpTables(ch);
}

HistoryStep WarpModel::undoStep(Channel ch, const AddCurrentExtras& addCurrentExtras) {
  ChannelWarp& c = channel(ch);
  HistoryStep step;
  // A whole-channel step newer than every point record is taken back before any point record.
  if (c.UndoSnapshots.onTop(c.UndoStack.depth())) {
    ChannelSnapshot before = *c.UndoSnapshots.pop();
    ChannelSnapshot now = snapshotChannel(ch);
    // A step that holds the picture or the uniformity gives Redo the window's present ones.
    if ((before.picture || before.uniformity) && addCurrentExtras) {
      addCurrentExtras(now);
    }
    // Pushed directly rather than through pushChannelStep, which would clear the redo history this
    // entry goes into.
    c.RedoSnapshots.push(c.RedoStack.depth(), std::move(now));
    step.build = restoreChannelWarp(ch, before);
    step.snapshot = std::move(before);
    return step;
  }
  // A point record comes back without a table build; the window does that after drawing the
  // cursor.
  step.record = restoreUndoRecord(ch);
  return step;
}

HistoryStep WarpModel::redoStep(Channel ch, const AddCurrentExtras& addCurrentExtras) {
  ChannelWarp& c = channel(ch);
  HistoryStep step;
  if (c.RedoSnapshots.onTop(c.RedoStack.depth())) {
    ChannelSnapshot after = *c.RedoSnapshots.pop();
    ChannelSnapshot now = snapshotChannel(ch);
    if ((after.picture || after.uniformity) && addCurrentExtras) {
      addCurrentExtras(now);
    }
    // Pushed directly onto the undo side, so the remaining redo steps are not dropped the way
    // Push_Undo_Data or pushChannelStep would drop them.
    c.UndoSnapshots.push(c.UndoStack.depth(), std::move(now));
    step.build = restoreChannelWarp(ch, after);
    step.snapshot = std::move(after);
    return step;
  }
  std::optional<UndoRecord> record = c.RedoStack.pop();
  if (record) {
    // The same applies here: the state being replaced goes straight onto the undo stack, and the
    // rest of the redo history survives.
    c.UndoStack.push(pointNow(c, *record));
    applyPointRecord(c, *record);
    step.record = record;
  }
  return step;
}

bool WarpModel::canUndo(Channel ch) const {
  const ChannelWarp& c = channel(ch);
  // True if there is either a point record or a snapshot.
  return !c.UndoStack.empty() || !c.UndoSnapshots.empty();
}

bool WarpModel::canRedo(Channel ch) const {
  const ChannelWarp& c = channel(ch);
  return !c.RedoStack.empty() || !c.RedoSnapshots.empty();
}

void WarpModel::clearHistory(Channel ch) {
  ChannelWarp& c = channel(ch);
  // Both point records and snapshots are cleared on each side.
  c.UndoStack.clear();
  c.UndoSnapshots.clear();
  dropRedo(c);
}

}  // namespace korvel2::warp
