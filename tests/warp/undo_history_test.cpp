// Undo and Redo across point moves and whole-channel steps (a reset, a load), and fitting a warp
// made at another output size.
#include <gtest/gtest.h>

#include "warp/warp_file.h"
#include "warp/warp_model.h"
#include "warp/warp_scaling.h"
#include "warp_test_support.h"

namespace korvel2::warp {
namespace {

using namespace testing;

TEST(History, ResetThenUndoBringsTheWarpAndItsTablesBack) {
  WarpModel model = modelAt1920x1080(6);
  ChannelWarp& c = model.channel(0);
  c.GridCursor = {4, 4};
  model.moveGridPoint(0, GridDirection::Up);
  model.moveGridPoint(0, GridDirection::Right);
  const ChannelWarp moved = c;
  const WarpTable movedX = model.XTable;

  model.resetWarp(0);
  c.GridCursor = {0, 0};  // the cursor wandered off after the reset
  ASSERT_EQ(c.GridOffset, OffsetGrid{});

  const HistoryStep undone = model.undoStep(0);
  ASSERT_TRUE(undone.snapshot.has_value());
  EXPECT_FALSE(undone.record.has_value());
  ASSERT_TRUE(undone.build.ok()) << undone.build.message();
  EXPECT_EQ(c.GridOffset, moved.GridOffset);
  EXPECT_EQ(c.GridPos, moved.GridPos);
  EXPECT_EQ(c.GridCursor, (CursorPosition{4, 4}));
  EXPECT_EQ(model.XTable, movedX);

  // The two moves under the reset come back one by one.
  EXPECT_TRUE(model.undoStep(0).record.has_value());
  EXPECT_TRUE(model.undoStep(0).record.has_value());
  EXPECT_EQ(c.GridOffset, OffsetGrid{});
  EXPECT_FALSE(model.canUndo(0));
}

TEST(History, UndoRedoAndANewEditInterleaveBothKindsOfStep) {
  WarpModel model = modelAt1920x1080(6);
  ChannelWarp& c = model.channel(0);
  c.GridCursor = {2, 2};
  model.moveGridPoint(0, GridDirection::Up);  // (0, -8)
  model.resetWarp(0);
  model.moveGridPoint(0, GridDirection::Left);  // (-8, 0) on the reset grid

  // Undo all three, newest first: the move, the reset, the first move.
  EXPECT_TRUE(model.undoStep(0).record.has_value());
  EXPECT_EQ(c.GridOffset[2][2], (OffsetPair{0, 0}));
  EXPECT_TRUE(model.undoStep(0).snapshot.has_value());
  EXPECT_EQ(c.GridOffset[2][2], (OffsetPair{0, -8}));
  EXPECT_TRUE(model.undoStep(0).record.has_value());
  EXPECT_EQ(c.GridOffset[2][2], (OffsetPair{0, 0}));
  EXPECT_FALSE(model.canUndo(0));

  // Redo walks forward again in the same order.
  const HistoryStep first = model.redoStep(0);
  ASSERT_TRUE(first.record.has_value());
  EXPECT_EQ(c.GridOffset[2][2], (OffsetPair{0, -8}));
  EXPECT_TRUE(model.redoStep(0).snapshot.has_value());
  EXPECT_EQ(c.GridOffset[2][2], (OffsetPair{0, 0}));
  EXPECT_TRUE(model.canRedo(0));

  // A new edit drops what could still be redone; its undo comes back to the redone state.
  model.moveGridPoint(0, GridDirection::Down);
  EXPECT_FALSE(model.canRedo(0));
  EXPECT_FALSE(model.redoStep(0).record.has_value());
  model.undoStep(0);
  EXPECT_EQ(c.GridOffset[2][2], (OffsetPair{0, 0}));
  model.undoStep(0);
  EXPECT_EQ(c.GridOffset[2][2], (OffsetPair{0, -8}));

  // Redo records keep the undo layout: 20 bytes, the point as it was before the undo.
  EXPECT_EQ(c.RedoStack.position() % UndoRecordStack::kRecordSize, 0u);
  model.clearHistory(0);
  EXPECT_FALSE(model.canUndo(0));
  EXPECT_FALSE(model.canRedo(0));
}

TEST(History, ALoadIsOneStepOnEveryChannelItChanges) {
  WarpModel file;
  file.SetGridMode(0, 3);
  ASSERT_TRUE(file.SetOutputResolution(0, 1280, 720).ok());
  file.channel(0).GridOffset[4][4] = {12, -6};
  const WarpFileContents contents = warpFileFromModel(file);

  WarpModel model = modelAt1920x1080(6);
  ChannelWarp& c = model.channel(0);
  c.GridCursor = {8, 8};
  model.moveGridPoint(0, GridDirection::Up);
  const ChannelWarp before = c;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    if (model.snapshotChannel(ch).warp != contents.channels[ch]) {
      model.pushChannelStep(ch, model.snapshotChannel(ch));
    }
  }
  ASSERT_TRUE(applyWarpFile(model, contents, 0b0001, {}).ok());
  EXPECT_EQ(c.OutputWidth, 1280);
  EXPECT_TRUE(model.channel(1).UndoSnapshots.empty()) << "an unchanged channel gets no step";

  const HistoryStep undone = model.undoStep(0);
  ASSERT_TRUE(undone.snapshot.has_value());
  ASSERT_TRUE(undone.build.ok());
  EXPECT_EQ(c.OutputWidth, 1920);
  EXPECT_EQ(c.GridMode, 6);
  EXPECT_EQ(c.GridOffset, before.GridOffset);
  EXPECT_EQ(c.GridPos[8][8], before.GridPos[8][8]);
  // The move from before the load is next, applied to the pre-load grid.
  ASSERT_TRUE(model.undoStep(0).record.has_value());
  EXPECT_EQ(c.GridOffset, OffsetGrid{});

  // Redo of the load lays the loaded warp out again.
  model.redoStep(0);
  ASSERT_TRUE(model.redoStep(0).build.ok());
  EXPECT_EQ(c.OutputWidth, 1280);
  EXPECT_EQ(c.GridOffset[4][4], (OffsetPair{12, -6}));
}

TEST(History, AStepWithThePictureAsksForThePresentOneForRedo) {
  WarpModel model = modelAt1920x1080(6);
  ChannelSnapshot before = model.snapshotChannel(0);
  before.picture = adjust::ChannelPicture{};
  before.picture->EdgeLeft = 200;
  model.pushChannelStep(0, before);
  int asked = 0;
  const HistoryStep undone = model.undoStep(0, [&](ChannelSnapshot& now) {
    ++asked;
    now.picture = adjust::ChannelPicture{};
  });
  ASSERT_TRUE(undone.snapshot.has_value());
  EXPECT_EQ(undone.snapshot->picture->EdgeLeft, 200);
  EXPECT_EQ(asked, 1);
  const HistoryStep redone = model.redoStep(0);
  ASSERT_TRUE(redone.snapshot.has_value());
  EXPECT_EQ(redone.snapshot->picture->EdgeLeft, 0);
}

TEST(Scaling, OffsetsAndCornersFollowTheRatioOfTheSizes) {
  WarpFileChannel stored;
  stored.OutputWidth = 1280;
  stored.OutputHeight = 720;
  stored.GridMode = 5;
  stored.GridOffset[4][4] = {10, -7};   // x 15, y -10.5 -> -11 (half away from zero)
  stored.GridOffset[16][16] = {-3, 1};  // x -4.5 -> -5, y 1.5 -> 2
  stored.WarpCornerOffset[2] = {64, 48};

  const WarpFileChannel fitted = scaleWarpFileChannel(stored, 1920, 1080);
  EXPECT_EQ(fitted.OutputWidth, 1920);
  EXPECT_EQ(fitted.OutputHeight, 1080);
  EXPECT_EQ(fitted.GridMode, 5);
  EXPECT_EQ(fitted.GridOffset[4][4], (OffsetPair{15, -11}));
  EXPECT_EQ(fitted.GridOffset[16][16], (OffsetPair{-5, 2}));
  EXPECT_EQ(fitted.GridOffset[0][0], (OffsetPair{0, 0}));
  EXPECT_EQ(fitted.WarpCornerOffset[2], (OffsetPair{96, 72}));

  // Different ratios across and down; an unset block stays unset.
  const WarpFileChannel narrow = scaleWarpFileChannel(stored, 640, 1440);
  EXPECT_EQ(narrow.GridOffset[4][4], (OffsetPair{5, -14}));
  EXPECT_EQ(scaleWarpFileChannel(WarpFileChannel{}, 1920, 1080), WarpFileChannel{});

  // The scaled warp loads at the new size.
  WarpModel model = modelAt1920x1080(6);
  WarpFileContents contents;
  contents.channels[0] = fitted;
  ASSERT_TRUE(applyWarpFile(model, contents, 0b0001, {}).ok());
  EXPECT_EQ(model.channel(0).GridPos[4][4], (GridPoint{480 + 15, 270 - 11}));
}

}  // namespace
}  // namespace korvel2::warp
