// The warp of the four output channels: each channel's grid, corners, cursor and undo
// history, plus the single final grid and position tables that belong to whichever channel
// was last built. The window owns one WarpModel and passes the channel (0..3) it works on to
// every operation; sending anything to the box stays with the window.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "warp/channel_snapshot.h"
#include "warp/channel_warp.h"
#include "warp/undo_stack.h"
#include "warp/warp_geometry.h"
#include "warp/warp_status.h"
#include "warp/warp_tables.h"

namespace korvel2::warp {

enum class GridDirection { Up, Down, Left, Right };

// What a grid move did, so the window can colour the box's cursor: the limit colour for a
// refused move, the normal colour for a moved point, no change for a moved corner.
enum class MoveOutcome { RefusedAtLimit, PointMoved, CornerMoved };

struct GridMoveResult {
  MoveOutcome outcome = MoveOutcome::RefusedAtLimit;
  // The table build after an accepted move (success when the move was refused and nothing
  // was built). On failure the tables must not be sent; the move and its undo record stay.
  WarpStatus build = WarpStatus::success();
};

struct UndoResult {
  // The record that was applied; empty when the stack was empty and nothing changed.
  std::optional<UndoRecord> record;
  // The table build in the record's mode; on failure the tables must not be sent.
  WarpStatus build = WarpStatus::success();
};

// What Undo or Redo put back: a point record (the window draws the cursor, then builds the
// tables in the record's mode) or a whole channel (laid out and built already: `build` says
// how that went). Neither when there was nothing to take back.
struct HistoryStep {
  std::optional<UndoRecord> record;
  std::optional<ChannelSnapshot> snapshot;
  WarpStatus build = WarpStatus::success();
};

// A channel index, 0..3.
using Channel = int;

class WarpModel {
 public:
  std::array<ChannelWarp, kChannelCount> channels{};
  // The last built channel's grid after the corner transform, in whole pixels; also what the
  // preview draws.
  PointGrid FinalGrid{};
  // Overrides AdjustStep for a single move when non-zero (a fine move of one pixel).
  std::int32_t FineStep = 0;
  // The position tables of the last built channel, ready to be sent.
  WarpTable XTable{};
  WarpTable YTable{};

  ChannelWarp& channel(Channel ch);
  const ChannelWarp& channel(Channel ch) const;

  WarpTableWords xTableWords() const { return WarpTableWords(XTable); }
  WarpTableWords yTableWords() const { return WarpTableWords(YTable); }
  WarpTableBytes xTableBytes() const { return tableBytes(XTable); }
  WarpTableBytes yTableBytes() const { return tableBytes(YTable); }

  // --- Grid layout -------------------------------------------------------------------------

  // Sets the mode and its control column and row counts; positions, offsets, the cursor and
  // the tables stay. A mode outside 0..6 is ignored.
  void SetGridMode(Channel ch, int mode);
  // Lays the grid out for a new resolution and resets it (ResetGridDefaults), then resets the
  // tables to the identity. A size the tables cannot represent (see
  // isRepresentableResolution) is refused and nothing changes.
  WarpStatus SetOutputResolution(Channel ch, std::int32_t width, std::int32_t height);
  // Default column and row positions, every point at its default with zero offset (FinalGrid
  // too), the corners at the frame corners with zero offset.
  void ResetGridDefaults(Channel ch);
  // GridOffset of every point from its GridPos (truncated toward zero).
  void UpdateGrid(Channel ch);
  // GridPos of every point from its GridOffset, and the corner positions from their offsets.
  void RenewGrid(Channel ch);
  // FinalGrid = the channel's GridPos, so the preview shows the channel without a build.
  void CopyGridToFinal(Channel ch);
  // What a mode button does to the model: cursor to (0, 0), the new mode, and every point's
  // offset refreshed from its current position so that nothing moves.
  void selectGridMode(Channel ch, int mode);

  // --- Tables ------------------------------------------------------------------------------

  // Completes the channel's grid in its mode, applies the corner transform into FinalGrid
  // and samples XTable and YTable. A failure (division by zero, a value that is not finite,
  // a size beyond the tables) leaves the tables as far as they got: they must not be sent.
  WarpStatus BuildWarpTables(Channel ch);
  // Both tables to the identity mapping.
  void ResetWarpTables();

  // --- Point editing -----------------------------------------------------------------------

  // Moves the cursor by -1, 0 or +1 column and row to the next control line of the mode,
  // wrapping from the last line to the first and back.
  void MoveGridCursor(Channel ch, int dx, int dy);
  // A proposed x (or y) offset of the cursor point, or the offset that leaves the point
  // 2 pixels short of its neighbour when the proposal would reach or pass it.
  std::int32_t CheckXValueRange(Channel ch, std::int32_t candidate) const;
  std::int32_t CheckYValueRange(Channel ch, std::int32_t candidate) const;
  // Moves the cursor point (or, in the corner mode, the cursor's frame corner) one step,
  // FineStep when set, else AdjustStep; records the undo step and rebuilds the tables. The
  // caller checks that no transfer is in progress first.
  GridMoveResult moveGridPoint(Channel ch, GridDirection direction);

  // --- Undo and reset ----------------------------------------------------------------------

  // Records the mode, the cursor and the offset of the cursor point (or corner). A new edit:
  // what could be redone is dropped.
  void Push_Undo_Data(Channel ch);
  // Undoes one step in the order the window needs: restoreUndoRecord, then (after the window
  // has sent the cursor position) buildTablesInMode with the record's mode.
  UndoResult Pop_Undo_Data(Channel ch);
  // Pops the top record and restores the cursor and both offset components of the point or
  // corner, keeping the point as it was for Redo; nothing when the stack is empty.
  std::optional<UndoRecord> restoreUndoRecord(Channel ch);
  // Builds the tables with the interpolation of `mode`, then sets the channel's mode back to
  // the one shown, also when the build fails.
  WarpStatus buildTablesInMode(Channel ch, int mode);
  // The model part of the Reset button: defaults and identity tables, as one undo step (the
  // channel before the reset). The mode, the cursor and the step stay.
  void resetWarp(Channel ch);

  // --- Whole-channel steps and Redo --------------------------------------------------------

  // The channel's warp as a step keeps it (no picture, no uniformity).
  ChannelSnapshot snapshotChannel(Channel ch) const;
  // Records a change of the whole channel (a load, a reset) as one undo step: `before` is the
  // channel before it, as snapshotChannel gave it, with the picture and uniformity when the
  // change touches them too. A new edit: what could be redone is dropped.
  void pushChannelStep(Channel ch, ChannelSnapshot before);
  // Puts a snapshot's warp back: a channel that had a grid is laid out at the stored size and
  // mode, takes the stored offsets and cursor and gets its tables built; another only takes
  // the stored values.
  WarpStatus restoreChannelWarp(Channel ch, const ChannelSnapshot& snapshot);
  // Adds the window's present picture and uniformity of the channel to a snapshot of its warp.
  using AddCurrentExtras = std::function<void(ChannelSnapshot&)>;
  // Undo: takes back the channel's newest step, point or whole channel, keeping what it
  // replaced for Redo (with addCurrentExtras' help when the step holds more than the warp). The
  // caller puts the picture and uniformity of a returned snapshot back itself.
  HistoryStep undoStep(Channel ch, const AddCurrentExtras& addCurrentExtras = {});
  // Redo: applies again the newest step Undo took back, keeping what it replaced for Undo.
  HistoryStep redoStep(Channel ch, const AddCurrentExtras& addCurrentExtras = {});
  bool canUndo(Channel ch) const;
  bool canRedo(Channel ch) const;
  // Forgets the channel's undo and redo history.
  void clearHistory(Channel ch);
};

}  // namespace korvel2::warp
