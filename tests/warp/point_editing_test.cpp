/*
 * Checks point editing on the warp model: cursor walks over the mode's control lines,
 * moveGridPoint with its range limits, step sizes, corner mode and int32 guards, the 20-byte undo
 * records of Push_Undo_Data and Pop_Undo_Data, and resetWarp. An accepted move changes an offset,
 * leaves an undo record and rebuilds the tables, and its result carries both the outcome and the
 * build status; a refused move leaves neither a record nor new tables.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "warp/little_endian.h"
#include "warp_test_support.h"

namespace korvel2::warp {
namespace {

using testing::modelAt1920x1080;

TEST(GridCursor, WalksControlLinesAndWraps) {
  // Mode 1 has control columns 0, 8 and 16; a step past either end wraps to the other.
  WarpModel model = modelAt1920x1080(1);
  ChannelWarp& c = model.channel(0);
  std::vector<int> columns;
  for (int press = 0; press < 3; ++press) {
    model.MoveGridCursor(0, +1, 0);
    columns.push_back(c.GridCursor.column);
  }
  EXPECT_EQ(columns, (std::vector<int>{8, 16, 0}));
  model.MoveGridCursor(0, -1, 0);
  EXPECT_EQ(c.GridCursor.column, 16);
  // A row step up from row 0 wraps to row 16, the column staying 16.
  model.MoveGridCursor(0, 0, -1);
  EXPECT_EQ(c.GridCursor, (CursorPosition{16, 16}));

  // From a point that is not a control point of the mode (left there by an undo of a
  // 17x17 edit), the cursor goes to the next control line in the direction of the move.
  c.GridCursor = {5, 3};
  // Each axis goes to the next control line in its own direction: 8 going forward, 0 going back.
  model.MoveGridCursor(0, +1, +1);
  EXPECT_EQ(c.GridCursor, (CursorPosition{8, 8}));
  c.GridCursor = {5, 3};
  model.MoveGridCursor(0, -1, -1);
  EXPECT_EQ(c.GridCursor, (CursorPosition{0, 0}));
}

// 1920 x 1080, 17x17, cursor on column 1 (default x 120), step 64.
TEST(GridMove, StopsTwoPixelsShortOfTheNeighbour) {
  // Column 2, the right neighbour, lies at x 240.
  WarpModel model = modelAt1920x1080(6);
  ChannelWarp& c = model.channel(0);
  c.GridCursor = {1, 0};
  c.AdjustStep = 64;

  GridMoveResult first = model.moveGridPoint(0, GridDirection::Right);
  EXPECT_EQ(first.outcome, MoveOutcome::PointMoved);
  EXPECT_TRUE(first.build.ok());
  EXPECT_EQ(c.GridOffset[1][0].x, 64);  // 184 < 240

  GridMoveResult second = model.moveGridPoint(0, GridDirection::Right);
  EXPECT_EQ(second.outcome, MoveOutcome::PointMoved);
  EXPECT_EQ(c.GridOffset[1][0].x, 118);  // 248 >= 240: pulled back to 238
  EXPECT_EQ(c.GridPos[1][0].x, 238.0f);

  // Undo depth and tables are kept to show that the refused third press changes neither.
  const std::size_t depth = c.UndoStack.depth();
  const WarpTable tables = model.XTable;
  GridMoveResult third = model.moveGridPoint(0, GridDirection::Right);
  // At 238 no rightward step fits, so the press is refused rather than shortened.
  EXPECT_EQ(third.outcome, MoveOutcome::RefusedAtLimit);
  EXPECT_EQ(c.GridOffset[1][0].x, 118);
  EXPECT_EQ(c.UndoStack.depth(), depth) << "a refused move records nothing";
  EXPECT_EQ(model.XTable, tables) << "a refused move builds nothing";
}

TEST(GridMove, RangeChecksUseTheNeighboursOnTheirAxis) {
  WarpModel model = modelAt1920x1080(6);
  ChannelWarp& c = model.channel(0);
  c.GridCursor = {4, 4};  // default (480, 270); neighbours at x 360 / 600, y 202 / 337
  // 480 + 119 = 599 is one short of 600; 120 would reach 600 and is cut to 598, offset 118; −120
  // is cut to 362, offset −118. Rows alike: 270 + 66 = 336 passes, 67 is cut to 335 and −68 to
  // 204.
  EXPECT_EQ(model.CheckXValueRange(0, 119), 119) << "1 pixel short is accepted";
  EXPECT_EQ(model.CheckXValueRange(0, 120), 118);
  EXPECT_EQ(model.CheckXValueRange(0, -120), -118);
  EXPECT_EQ(model.CheckYValueRange(0, 66), 66);
  EXPECT_EQ(model.CheckYValueRange(0, 67), 65);
  EXPECT_EQ(model.CheckYValueRange(0, -68), -66);
  // The neighbour's position counts truncated, whether it is a control point or not.
  c.GridPos[5][4].x = 500.9f;
  // The neighbour counts as 500, so the limit is 498 and 40 becomes 498 − 480 = 18.
  EXPECT_EQ(model.CheckXValueRange(0, 40), 18);
}

TEST(GridMove, FrameEdgesMoveOutwardWithoutLimit) {
  WarpModel model = modelAt1920x1080(6);
  ChannelWarp& c = model.channel(0);
  c.AdjustStep = 64;
  c.GridCursor = {0, 5};
  // Column 0 has no left neighbour: 40 presses of 64 add up to −2560.
  for (int press = 0; press < 40; ++press) {
    ASSERT_EQ(model.moveGridPoint(0, GridDirection::Left).outcome, MoveOutcome::PointMoved);
  }
  EXPECT_EQ(c.GridOffset[0][5].x, -2560);
  c.GridCursor = {16, 16};
  ASSERT_EQ(model.moveGridPoint(0, GridDirection::Down).outcome, MoveOutcome::PointMoved);
  EXPECT_EQ(c.GridOffset[16][16].y, 64);
}

TEST(GridMove, FineStepOverridesTheChannelStep) {
  WarpModel model = modelAt1920x1080(6);
  ChannelWarp& c = model.channel(0);
  c.GridCursor = {8, 8};
  c.AdjustStep = 32;
  // A nonzero FineStep replaces AdjustStep: the point moves 1 pixel, from y 540 to 539.
  model.FineStep = 1;
  model.moveGridPoint(0, GridDirection::Up);
  EXPECT_EQ(c.GridOffset[8][8], (OffsetPair{0, -1}));
  EXPECT_EQ(c.GridPos[8][8].y, 539.0f);
  // With FineStep zero the channel's step of 32 applies again.
  model.FineStep = 0;
  model.moveGridPoint(0, GridDirection::Left);
  EXPECT_EQ(c.GridOffset[8][8], (OffsetPair{-32, -1}));
}

TEST(GridMove, CornerModeMovesTheCursorsCorner) {
  // Mode 0 edits the four corners instead of grid points; cursor (16, 0) picks corner 1.
  WarpModel model = modelAt1920x1080(0);
  ChannelWarp& c = model.channel(0);
  c.GridCursor = {16, 0};
  c.AdjustStep = 64;
  for (int press = 0; press < 20; ++press) {
    ASSERT_EQ(model.moveGridPoint(0, GridDirection::Right).outcome, MoveOutcome::CornerMoved);
  }
  // 20 × 64 = 1280 and 1920 + 1280 = 3200: corner moves have no range limit, and the grid point
  // under the cursor keeps its offset.
  EXPECT_EQ(c.WarpCornerOffset[1], (OffsetPair{1280, 0}));
  EXPECT_EQ(c.WarpCornerPos[1], (GridPoint{3200, 0}));
  EXPECT_EQ(c.WarpCornerOffset[0], (OffsetPair{}));
  EXPECT_EQ(c.GridOffset[16][0], (OffsetPair{}));
}

TEST(GridMove, FailedBuildKeepsTheMoveAndItsUndoRecord) {
  WarpModel model = modelAt1920x1080(0);
  ChannelWarp& c = model.channel(0);
  // Three corners at the origin and the top-right one a pixel away from it.
  c.WarpCornerOffset = {{{0, 0}, {-1919, 0}, {0, -1080}, {-1920, -1080}}};
  model.RenewGrid(0);
  c.GridCursor = {16, 0};
  c.AdjustStep = 1;
  // The last step collapses the corner quadrilateral: the build fails, the move stays.
  const GridMoveResult result = model.moveGridPoint(0, GridDirection::Left);
  EXPECT_EQ(result.outcome, MoveOutcome::CornerMoved);
  EXPECT_FALSE(result.build.ok());
  EXPECT_EQ(c.WarpCornerOffset[1].x, -1920);
  // The move's record stays on the stack although the build failed.
  EXPECT_EQ(c.UndoStack.depth(), 1u);
}

// Offsets read from a file can be anywhere in the 32-bit range; moving such a point must
// neither wrap around nor overflow.
TEST(GridMove, ExtremeOffsetsNeitherWrapNorOverflow) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  WarpModel model = modelAt1920x1080(6);
  ChannelWarp& c = model.channel(0);
  // Offsets at the ends of the int32 range on both frame edges and at corner 1.
  c.GridOffset[0][3] = {kMin, 0};
  c.GridOffset[16][3] = {kMax, 0};
  c.WarpCornerOffset[1] = {kMax, kMin};
  model.RenewGrid(0);
  model.UpdateGrid(0);  // back from float positions: rounded, but pinned to the range
  // Positions near 2^31 are floats spaced up to 256 apart, so the offsets come back only within
  // 256 of the limits.
  EXPECT_GT(c.GridOffset[16][3].x, kMax - 256);
  EXPECT_LT(c.GridOffset[0][3].x, kMin + 256);

  // The exact limits are put back before the move checks.
  c.GridOffset[0][3].x = kMin;
  c.GridOffset[16][3].x = kMax;
  c.GridCursor = {0, 3};
  // One more step past kMin or kMax would overflow, so the move is refused.
  EXPECT_EQ(model.moveGridPoint(0, GridDirection::Left).outcome, MoveOutcome::RefusedAtLimit);
  c.GridCursor = {16, 3};
  EXPECT_EQ(model.moveGridPoint(0, GridDirection::Right).outcome, MoveOutcome::RefusedAtLimit);
  EXPECT_EQ(c.GridOffset[16][3].x, kMax);

  model.SetGridMode(0, 0);
  c.GridCursor = {16, 0};
  // In corner mode the outcome still reads CornerMoved, while the offsets stay at kMax and kMin.
  EXPECT_EQ(model.moveGridPoint(0, GridDirection::Right).outcome, MoveOutcome::CornerMoved);
  EXPECT_EQ(model.moveGridPoint(0, GridDirection::Up).outcome, MoveOutcome::CornerMoved);
  EXPECT_EQ(c.WarpCornerOffset[1], (OffsetPair{kMax, kMin}));
}

TEST(Undo, RecordsAreTwentyLittleEndianBytes) {
  WarpModel model = modelAt1920x1080(6);
  ChannelWarp& c = model.channel(0);
  c.GridCursor = {3, 2};
  c.GridOffset[3][2] = {-5, 260};
  model.Push_Undo_Data(0);
  // Five 32-bit little-endian values: mode 6, column 3, row 2, x offset −5 as FB FF FF FF and y
  // offset 260 as 04 01 00 00.
  const std::vector<std::uint8_t> expected = {6, 0, 0,    0,    3,    0,    0, 0, 2, 0,
                                              0, 0, 0xFB, 0xFF, 0xFF, 0xFF, 4, 1, 0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(c.UndoStack.bytes().begin(), c.UndoStack.bytes().end()),
            expected);
  EXPECT_EQ(c.UndoStack.position(), 20u);
}

TEST(Undo, ThreeMovesThreeUndosRestoreEverything) {
  // Mode 3 is 5 by 5, and (4, 4) is one of its control points.
  WarpModel model = modelAt1920x1080(3);
  ChannelWarp& c = model.channel(0);
  c.GridCursor = {4, 4};
  const ChannelWarp start = c;
  model.moveGridPoint(0, GridDirection::Up);
  model.moveGridPoint(0, GridDirection::Right);
  // Cursor moves push no record, so the three point moves leave a depth of 3.
  model.MoveGridCursor(0, +1, 0);
  model.moveGridPoint(0, GridDirection::Down);
  ASSERT_EQ(c.UndoStack.depth(), 3u);

  for (int undo = 0; undo < 3; ++undo) {
    const UndoResult result = model.Pop_Undo_Data(0);
    ASSERT_TRUE(result.record.has_value());
    ASSERT_TRUE(result.build.ok()) << result.build.message();
  }
  // Each record carries the cursor, so the undos bring it back from column 8 to (4, 4).
  EXPECT_EQ(c.GridCursor, (CursorPosition{4, 4}));
  EXPECT_EQ(c.GridOffset, start.GridOffset);
  EXPECT_EQ(c.UndoStack.position(), 0u);
  // The tables are those of the unmoved grid again.
  for (int r = 0; r <= 120; ++r) {
    ASSERT_EQ(model.XTable[tableIndex(r, 30)], 256 * r);
  }

  const ChannelWarp beforeFourth = c;
  // Undoing an empty stack returns no record, reports success and changes nothing.
  const UndoResult fourth = model.Pop_Undo_Data(0);
  EXPECT_FALSE(fourth.record.has_value());
  EXPECT_TRUE(fourth.build.ok());
  EXPECT_TRUE(c == beforeFourth);
}

TEST(Undo, PushAfterUndoOverwritesTheConsumedRecord) {
  WarpModel model = modelAt1920x1080(6);
  ChannelWarp& c = model.channel(0);
  c.GridCursor = {2, 2};
  // Each Up press moves 8 pixels here.
  model.moveGridPoint(0, GridDirection::Up);
  model.moveGridPoint(0, GridDirection::Up);
  model.Pop_Undo_Data(0);
  // The Left record takes the slot freed by the undo, so the depth is 2 again, not 3.
  model.moveGridPoint(0, GridDirection::Left);
  EXPECT_EQ(c.UndoStack.depth(), 2u);
  model.Pop_Undo_Data(0);
  // Undoing Left restores the state after the first Up.
  EXPECT_EQ(c.GridOffset[2][2], (OffsetPair{0, -8}));
  model.Pop_Undo_Data(0);
  EXPECT_EQ(c.GridOffset[2][2], (OffsetPair{0, 0}));
}

TEST(Undo, BuildsInTheRecordsModeAndKeepsTheShownMode) {
  WarpModel model = modelAt1920x1080(6);
  ChannelWarp& c = model.channel(0);
  c.GridCursor = {5, 5};
  c.AdjustStep = 16;
  model.moveGridPoint(0, GridDirection::Right);
  model.moveGridPoint(0, GridDirection::Down);
  model.selectGridMode(0, 1);  // offsets of every point kept: (16, 16) at (5, 5)
  c.GridOffset[5][5] = {99, 99};

  // The record keeps mode 6: the undo builds the tables as 17 by 17 yet leaves mode 1 shown.
  const UndoResult result = model.Pop_Undo_Data(0);
  ASSERT_TRUE(result.record.has_value());
  EXPECT_EQ(result.record->mode, 6);
  EXPECT_TRUE(result.build.ok());
  EXPECT_EQ(c.GridMode, 1);
  EXPECT_EQ(c.GridColumnCount, 3);
  EXPECT_EQ(c.GridCursor, (CursorPosition{5, 5}));
  // Both components come back, although the move changed only y.
  EXPECT_EQ(c.GridOffset[5][5], (OffsetPair{16, 0}));
  // Built as 17x17: the restored point is a control point there and keeps its place.
  EXPECT_EQ(model.FinalGrid[5][5], (GridPoint{616, 337}));
}

TEST(Undo, CornerRecordsRestoreTheCorner) {
  WarpModel model = modelAt1920x1080(0);
  ChannelWarp& c = model.channel(0);
  // Cursor (0, 16) picks corner 2, bottom-left; each press moves 8 pixels.
  c.GridCursor = {0, 16};
  model.moveGridPoint(0, GridDirection::Up);
  model.moveGridPoint(0, GridDirection::Right);
  EXPECT_EQ(c.WarpCornerOffset[2], (OffsetPair{8, -8}));
  model.Pop_Undo_Data(0);
  EXPECT_EQ(c.WarpCornerOffset[2], (OffsetPair{0, -8}));
  // 1080 − 8 = 1072.
  EXPECT_EQ(c.WarpCornerPos[2], (GridPoint{0, 1072}));
}

TEST(Undo, FailedBuildStillRestoresTheShownMode) {
  WarpModel model = modelAt1920x1080(6);
  ChannelWarp& c = model.channel(0);
  c.GridCursor = {3, 3};
  model.moveGridPoint(0, GridDirection::Up);
  model.selectGridMode(0, 2);
  c.GridOffset[1][5] = {-120, 0};  // lands on column 0: the 17x17 build divides by zero
  model.RenewGrid(0);

  // The record's mode 6 makes the undo build 17 by 17, which fails; mode 2 and its three rows stay
  // all the same.
  const UndoResult result = model.Pop_Undo_Data(0);
  ASSERT_TRUE(result.record.has_value());
  EXPECT_FALSE(result.build.ok());
  EXPECT_FALSE(result.build.message().empty());
  EXPECT_EQ(c.GridMode, 2);
  EXPECT_EQ(c.GridRowCount, 3);
}

TEST(Reset, ResetsOneChannelAsOneUndoStep) {
  WarpModel model = modelAt1920x1080(3);
  // Channel 1 runs at 1280 x 720 with its own undo stack, which the reset of channel 0 leaves
  // alone.
  ASSERT_TRUE(model.SetOutputResolution(1, 1280, 720).ok());
  model.channel(1).GridCursor = {4, 4};
  model.moveGridPoint(1, GridDirection::Up);
  ChannelWarp& c = model.channel(0);
  c.GridCursor = {8, 4};
  c.AdjustStep = 24;
  model.moveGridPoint(0, GridDirection::Left);
  model.moveGridPoint(0, GridDirection::Down);

  // The reset clears only channel 0's offsets, keeps its mode, cursor and step, and adds one
  // snapshot while the two earlier move records stay.
  model.resetWarp(0);
  EXPECT_EQ(c.GridMode, 3);
  EXPECT_EQ(c.GridCursor, (CursorPosition{8, 4}));
  EXPECT_EQ(c.AdjustStep, 24);
  EXPECT_EQ(c.GridOffset, OffsetGrid{});
  // Column 8 of 1920 is x 960; row 4 of 1080 is 4 × 67.5 = 270.
  EXPECT_EQ(c.GridPos[8][4], (GridPoint{960, 270}));
  EXPECT_EQ(c.UndoStack.depth(), 2u) << "the moves before the reset stay undoable";
  EXPECT_EQ(c.UndoSnapshots.size(), 1u);
  EXPECT_EQ(model.channel(1).UndoStack.depth(), 1u);
  // Both tables are unwarped again: x entries 256 times the first index, y entries 256 times the
  // second.
  for (int r = 0; r < kTableRows; ++r) {
    for (int s = 0; s < kTableRowValues; ++s) {
      ASSERT_EQ(model.XTable[tableIndex(r, s)], 256 * r);
      ASSERT_EQ(model.YTable[tableIndex(r, s)], 256 * s);
    }
  }
}

}  // namespace
}  // namespace korvel2::warp
