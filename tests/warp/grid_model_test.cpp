/*
 * Checks how the warp model lays out a channel's 17 by 17 grid lines and its 16-pixel blocks for a
 * resolution, which resolutions it refuses while leaving the channel as it was, how the per-mode
 * tables pick control lines, how the two mode setters differ, how RenewGrid turns offsets into
 * positions and where the cursor marker lands. Grids are indexed [column][row].
 */
#include <gtest/gtest.h>

#include <array>

#include "warp/cursor_marker.h"
#include "warp/grid_modes.h"
#include "warp_test_support.h"

namespace korvel2::warp {
namespace {

using testing::modelAt1920x1080;

TEST(GridModel, LaysTheGridOutForTheResolution) {
  WarpModel model = modelAt1920x1080();
  const ChannelWarp& c = model.channel(0);
  // Blocks count the pixels in 16s, rounding up: 1920 / 16 = 120, while 1080 / 16 = 67.5 gives 68.
  EXPECT_EQ(c.BlockCountX, 120);
  EXPECT_EQ(c.BlockCountY, 68);
  const std::array<std::int32_t, 17> rows = {0,   67,  135, 202, 270, 337, 405,  472, 540,
                                             607, 675, 742, 810, 877, 945, 1012, 1080};
  EXPECT_EQ(c.RowY, rows);
  for (int k = 0; k < 17; ++k) {
    EXPECT_EQ(c.ColumnX[k], 120 * k);
  }
  EXPECT_EQ(c.GridPos[16][16], (GridPoint{1920, 1080}));
  // Column 3 is at 3 × 120 = 360 and row 8 at 8 × 67.5 = 540.
  EXPECT_EQ(model.FinalGrid[3][8], (GridPoint{360, 540}));
  // Corners are numbered top-left 0, top-right 1, bottom-left 2 and bottom-right 3.
  EXPECT_EQ(c.WarpCornerBase[1], (GridPoint{1920, 0}));
  EXPECT_EQ(c.WarpCornerPos[2], (GridPoint{0, 1080}));

  // 1200 / 16 = 75 exactly, so the rows are evenly spaced and the block count needs no rounding.
  ASSERT_TRUE(model.SetOutputResolution(1, 1920, 1200).ok());
  for (int j = 0; j < 17; ++j) {
    EXPECT_EQ(model.channel(1).RowY[j], 75 * j);
  }
  EXPECT_EQ(model.channel(1).BlockCountY, 75);
}

TEST(GridModel, CountsBlocksRoundingUp) {
  struct Case {
    int width, blocks;
  };
  // 1921 pixels need a 121st partial block; 1984 = 124 × 16.
  for (const Case& test : {Case{1920, 120}, Case{1921, 121}, Case{1984, 124}, Case{1, 1}}) {
    WarpModel model;
    ASSERT_TRUE(model.SetOutputResolution(0, test.width, 1080).ok());
    EXPECT_EQ(model.channel(0).BlockCountX, test.blocks) << test.width;
  }
}

TEST(GridModel, RefusesResolutionsTheTablesCannotHold) {
  WarpModel model = modelAt1920x1080();
  const WarpModel before = model;
  // Each case lies just outside 1..1984 by 1..1232 or is zero or negative.
  for (auto [w, h] : std::array<std::pair<int, int>, 5>{
           {{0, 1080}, {1920, 0}, {-16, 1080}, {1985, 1080}, {1920, 1233}}}) {
    const WarpStatus status = model.SetOutputResolution(0, w, h);
    EXPECT_FALSE(status.ok()) << w << " x " << h;
    EXPECT_NE(status.message().find("outside 1..1984 x 1..1232"), std::string::npos);
  }
  EXPECT_TRUE(model.channel(0) == before.channel(0));
  EXPECT_TRUE(isRepresentableResolution(1984, 1232));
}

TEST(GridModel, ModeTablesMatchTheirCaptions) {
  const std::array<std::pair<int, int>, 7> counts = {
      {{2, 2}, {3, 3}, {5, 3}, {5, 5}, {9, 5}, {9, 9}, {17, 17}}};
  for (int mode = 0; mode < 7; ++mode) {
    EXPECT_EQ(modeColumnCount(mode), counts[mode].first) << mode;
    EXPECT_EQ(modeRowCount(mode), counts[mode].second) << mode;
    EXPECT_TRUE(ModeColumnActive[mode][0] && ModeColumnActive[mode][16]);
    EXPECT_TRUE(ModeRowActive[mode][0] && ModeRowActive[mode][16]);
  }
  // Mode 2 is 5 by 3: column 12 is one of its control columns, row 4 is not one of its rows.
  EXPECT_TRUE(ModeColumnActive[2][12]);
  EXPECT_FALSE(ModeRowActive[2][4]);
}

TEST(GridModel, SetGridModeChangesOnlyTheMode) {
  WarpModel model = modelAt1920x1080(6);
  ChannelWarp& c = model.channel(0);
  c.GridPos[3][5].x += 7.5f;
  c.GridCursor = {3, 5};
  const ChannelWarp before = c;
  // SetGridMode swaps only the mode and its line counts; a hand-moved position, the offsets and
  // the cursor stay, and mode 7 is ignored.
  model.SetGridMode(0, 1);
  EXPECT_EQ(c.GridMode, 1);
  EXPECT_EQ(c.GridColumnCount, 3);
  EXPECT_EQ(c.GridRowCount, 3);
  EXPECT_EQ(c.GridPos, before.GridPos);
  EXPECT_EQ(c.GridOffset, before.GridOffset);
  EXPECT_EQ(c.GridCursor, before.GridCursor);
  model.SetGridMode(0, 7);
  EXPECT_EQ(c.GridMode, 1);
}

TEST(GridModel, ModeChangeKeepsEveryPositionAsOffsets) {
  WarpModel model = modelAt1920x1080(6);
  ChannelWarp& c = model.channel(0);
  c.GridCursor = {4, 4};
  c.GridPos[5][2] = {c.ColumnX[5] + 3.75f, c.RowY[2] - 2.5f};
  c.GridPos[16][16] = {1900.9f, 1080.0f};
  const PointGrid positions = c.GridPos;

  // Unlike SetGridMode, selectGridMode sends the cursor to (0, 0) and turns every position into an
  // integer offset from its default line.
  model.selectGridMode(0, 1);
  EXPECT_EQ(c.GridCursor, (CursorPosition{0, 0}));
  EXPECT_EQ(c.GridPos, positions);
  EXPECT_EQ(c.GridOffset[5][2], (OffsetPair{3, -2}));  // truncated toward zero
  // 1900.9 − 1920 = −19.1 truncates to −19; y at exactly 1080 gives 0.
  EXPECT_EQ(c.GridOffset[16][16], (OffsetPair{-19, 0}));
  EXPECT_EQ(c.GridOffset[7][7], (OffsetPair{0, 0}));
}

TEST(GridModel, RenewGridFollowsTheOffsets) {
  WarpModel model = modelAt1920x1080();
  ChannelWarp& c = model.channel(0);
  c.GridOffset[1][1] = {5, -3};
  c.WarpCornerOffset[3] = {-40, 12};
  model.RenewGrid(0);
  // Column 1 at 120 plus 5 gives 125; row 1 at 67 minus 3 gives 64.
  EXPECT_EQ(c.GridPos[1][1], (GridPoint{125, 64}));
  // Corner 3's base (1920, 1080) plus (−40, 12).
  EXPECT_EQ(c.WarpCornerPos[3], (GridPoint{1880, 1092}));
  model.CopyGridToFinal(0);
  EXPECT_EQ(model.FinalGrid[1][1], (GridPoint{125, 64}));
}

TEST(CursorMarker, StaysInsideTheFrame) {
  WarpModel model = modelAt1920x1080();
  ChannelWarp& c = model.channel(0);
  // The marker sits 8 pixels up and left of the point's default position, so (960, 540) gives
  // (952, 532), clamped to 0 and to 16 pixels short of the right and bottom edges, so (16, 16)
  // gives (1904, 1064).
  const std::array<std::pair<CursorPosition, MarkerPosition>, 4> cases = {{
      {{0, 0}, {0, 0}},
      {{16, 16}, {1904, 1064}},
      {{8, 8}, {952, 532}},
      {{16, 0}, {1904, 0}},
  }};
  for (const auto& [cursor, marker] : cases) {
    c.GridCursor = cursor;
    c.GridOffset[cursor.column][cursor.row] = {33, 33};  // offsets do not move the marker
    EXPECT_EQ(cursorMarkerPosition(c), marker) << cursor.column << ", " << cursor.row;
  }
}

}  // namespace
}  // namespace korvel2::warp
