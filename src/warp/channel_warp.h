// The warp state of one output channel. Field names are the ones the rest of the program
// (the window, the settings file, the keyboard map) uses for them.
#pragma once

#include <array>
#include <cstdint>

#include "warp/channel_snapshot.h"
#include "warp/undo_stack.h"
#include "warp/warp_geometry.h"

namespace korvel2::warp {

struct ChannelWarp {
  // Grid mode 0..6 and the number of control columns and rows of that mode.
  std::int32_t GridMode = 0;
  std::int32_t GridColumnCount = 0;
  std::int32_t GridRowCount = 0;

  // The output resolution the grid is laid out for, and the number of 16-pixel blocks across
  // and down it ((size - 1) / 16 + 1).
  std::int32_t OutputWidth = 0;
  std::int32_t OutputHeight = 0;
  std::int32_t BlockCountX = 0;
  std::int32_t BlockCountY = 0;

  // Default position of each grid column and row.
  std::array<std::int32_t, kGridLines> ColumnX{};
  std::array<std::int32_t, kGridLines> RowY{};

  // Edited displacement of every grid point from its default; what the settings file stores
  // and undo restores.
  OffsetGrid GridOffset{};
  // Absolute position of every grid point: default + offset at control points, interpolated
  // elsewhere by the table build.
  PointGrid GridPos{};

  // Frame corners 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right: the unadjusted
  // position, the edited displacement (corner mode) and their sum used by the keystone.
  std::array<GridPoint, kCornerCount> WarpCornerBase{};
  std::array<OffsetPair, kCornerCount> WarpCornerOffset{};
  std::array<GridPoint, kCornerCount> WarpCornerPos{};

  CursorPosition GridCursor{};
  // Step of a point move in pixels, 1..64.
  std::int32_t AdjustStep = 8;
  // Test pattern 0..7, also the colour of the box's cursor.
  std::int32_t PatternIndex = 0;
  // Whether the box shows its cursor, 0 or 1.
  std::int32_t CursorShown = 1;

  // The undo history: point records, and beside them whole-channel steps (a load, a reset).
  UndoRecordStack UndoStack;
  SnapshotSteps UndoSnapshots;
  // What Undo took back, for Redo: the point (or the channel) as it was before the undo. A new
  // edit empties both.
  UndoRecordStack RedoStack;
  SnapshotSteps RedoSnapshots;

  friend bool operator==(const ChannelWarp&, const ChannelWarp&) = default;
};

}  // namespace korvel2::warp
