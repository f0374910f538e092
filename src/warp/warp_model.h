// The warp of the four output channels: each channel's grid, corners, cursor and undo
// history, plus the single final grid and position tables that belong to whichever channel
// was last built. The window owns one WarpModel and passes the channel (0..3) it works on to
// every operation; sending anything to the box stays with the window.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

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

  // Records the mode, the cursor and the offset of the cursor point (or corner).
  void Push_Undo_Data(Channel ch);
  // Undoes one step in the order the window needs: restoreUndoRecord, then (after the window
  // has sent the cursor position) buildTablesInMode with the record's mode.
  UndoResult Pop_Undo_Data(Channel ch);
  // Pops the top record and restores the cursor and both offset components of the point or
  // corner; nothing when the stack is empty.
  std::optional<UndoRecord> restoreUndoRecord(Channel ch);
  // Builds the tables with the interpolation of `mode`, then sets the channel's mode back to
  // the one shown, also when the build fails.
  WarpStatus buildTablesInMode(Channel ch, int mode);
  // The model part of the Reset button: defaults, identity tables, an empty undo stack. The
  // mode, the cursor and the step stay.
  void resetWarp(Channel ch);
};

}  // namespace korvel2::warp
