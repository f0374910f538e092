#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "warp/keystone.h"
#include "warp/table_sampling.h"
#include "warp_test_support.h"

namespace korvel2::warp {
namespace {

using testing::modelAt1920x1080;
using testing::xWord;
using testing::yWord;

void expectIdentity(const WarpModel& model, int lastRow, int lastValue) {
  for (int r = 0; r <= lastRow; ++r) {
    for (int s = 0; s <= lastValue; ++s) {
      ASSERT_EQ(xWord(model, r, s), 256 * r) << r << ", " << s;
      ASSERT_EQ(yWord(model, r, s), 256 * s) << r << ", " << s;
    }
  }
}

// In the modes without grid completion; the others place in-between rows linearly (row 1
// at y 67.5 instead of the default 67), which is not quite the identity.
TEST(WarpTables, UnwarpedGridGivesTheIdentity) {
  for (int mode : {0, 6}) {
    WarpModel model = modelAt1920x1080(mode);
    model.XTable.fill(-1);  // the build must write rows 0..120 and values 0..68 itself
    model.YTable.fill(-1);
    const WarpStatus status = model.BuildWarpTables(0);
    ASSERT_TRUE(status.ok()) << status.message();
    expectIdentity(model, 120, 68);
    // y = 1088 lies below the last grid row and is extrapolated to itself.
    EXPECT_EQ(yWord(model, 0, 68), 17408);
    EXPECT_EQ(xWord(model, 121, 0), -1) << "rows beyond the frame are left alone";
    EXPECT_EQ(yWord(model, 0, 69), -1);
    for (int k = 0; k < 17; ++k) {
      for (int j = 0; j < 17; ++j) {
        ASSERT_EQ(model.FinalGrid[k][j], model.channel(0).GridPos[k][j]);
      }
    }
  }
}

TEST(WarpTables, ResolutionChangeLeavesIdentityBeyondTheFrame) {
  WarpModel model = modelAt1920x1080(6);
  ChannelWarp& c = model.channel(0);
  c.GridOffset[16][16] = {-50, -50};
  model.RenewGrid(0);
  ASSERT_TRUE(model.BuildWarpTables(0).ok());
  EXPECT_NE(xWord(model, 120, 68), 120 * 256);
  for (int r = 121; r < kTableRows; ++r) {
    for (int s = 0; s < kTableRowValues; ++s) {
      ASSERT_EQ(xWord(model, r, s), 256 * r);
    }
  }
  for (int s = 69; s < kTableRowValues; ++s) {
    ASSERT_EQ(yWord(model, 0, s), 256 * s);
  }
}

TEST(WarpTables, TablesAreRowsOfLittleEndianWords) {
  WarpModel model = modelAt1920x1080();
  model.XTable[tableIndex(2, 1)] = 0x1234;
  const WarpTableBytes bytes = model.xTableBytes();
  EXPECT_EQ(bytes.size(), 19500u);
  EXPECT_EQ(bytes[2 * 156 + 2], std::byte{0x34});
  EXPECT_EQ(bytes[2 * 156 + 3], std::byte{0x12});
  EXPECT_EQ(model.yTableWords()[77], 77 * 256);
}

TEST(WarpTables, CornerModeMovesTheKeystone) {
  WarpModel model = modelAt1920x1080(0);
  ChannelWarp& c = model.channel(0);
  c.WarpCornerOffset[0] = {64, 0};
  model.RenewGrid(0);
  ASSERT_TRUE(model.BuildWarpTables(0).ok());
  EXPECT_EQ(model.FinalGrid[0][0], (GridPoint{64, 0}));
  EXPECT_EQ(model.FinalGrid[1][0], (GridPoint{180, 0}));
  EXPECT_EQ(model.FinalGrid[0][1], (GridPoint{60, 65}));
  EXPECT_EQ(xWord(model, 4, 0), 0);  // output x 64 fetches source x 0
  EXPECT_EQ(xWord(model, 0, 0), -1058);
  EXPECT_EQ(xWord(model, 8, 0), 1059);
  EXPECT_EQ(xWord(model, 120, 0), 30720);
  for (int r = 0; r <= 120; ++r) {
    ASSERT_EQ(yWord(model, r, 0), 0) << r;
  }
}

// With the corners at their defaults the corner transform is the identity, also for points
// that completion puts at a half pixel: those round up, as 0.5 added and truncated does.
TEST(WarpTables, DefaultCornersKeepHalfPixelPointsAndRoundThemUp) {
  WarpModel model = modelAt1920x1080(1);
  model.channel(0).GridOffset[8][8] = {1, 0};
  model.RenewGrid(0);
  ASSERT_TRUE(model.BuildWarpTables(0).ok());
  ASSERT_EQ(model.channel(0).GridPos[4][8], (GridPoint{480.5f, 540}));
  EXPECT_EQ(model.FinalGrid[4][8], (GridPoint{481, 540}));
  EXPECT_EQ(model.FinalGrid[12][8], (GridPoint{1441, 540}));

  // The same over every half-pixel position of the frame whose relative position survives
  // the 32-bit round trip (p / W * W == p in floats); the others land a float below the half
  // in any 32-bit rendering and round down there too.
  ChannelWarp& c = model.channel(0);
  PointGrid transformed{};
  const auto roundTrips = [](float p, float size) {
    return static_cast<float>(static_cast<double>(static_cast<float>(p / size)) * size) == p;
  };
  int checked = 0;
  for (int pixel = 0; pixel < 1920; ++pixel) {
    const float x = static_cast<float>(pixel) + 0.5f;
    const float y = static_cast<float>(pixel % 1080) + 0.5f;
    for (auto& column : c.GridPos) {
      column.fill(GridPoint{x, y});
    }
    ASSERT_TRUE(ApplyKeystone(c, transformed).ok());
    if (roundTrips(x, 1920)) {
      ++checked;
      ASSERT_EQ(transformed[3][5].x, x + 0.5f) << x;
    }
    if (roundTrips(y, 1080)) {
      ++checked;
      ASSERT_EQ(transformed[3][5].y, y + 0.5f) << y;
    }
  }
  EXPECT_GT(checked, 3 * 1920 / 2) << "most half pixels round-trip";
}

TEST(WarpTables, CornerModeKeepsWhateverGridPosHolds) {
  WarpModel model = modelAt1920x1080(0);
  ChannelWarp& c = model.channel(0);
  c.GridPos[5][5].x += 20;  // left over from another mode: not recomputed in mode 0
  const GridPoint held = c.GridPos[5][5];
  ASSERT_TRUE(model.BuildWarpTables(0).ok());
  EXPECT_EQ(c.GridPos[5][5], held);
  EXPECT_EQ(model.FinalGrid[5][5], held);
}

TEST(WarpTables, CentrePointBendsItsRowAndColumnInMode1) {
  WarpModel model = modelAt1920x1080(1);
  ChannelWarp& c = model.channel(0);
  c.GridOffset[8][8] = {64, 0};
  model.RenewGrid(0);
  ASSERT_TRUE(model.BuildWarpTables(0).ok());
  EXPECT_NEAR(c.GridPos[8][4].x, 1002.29f, 0.01f);
  EXPECT_EQ(model.FinalGrid[4][8], (GridPoint{512, 540}));
  EXPECT_EQ(model.FinalGrid[8][4], (GridPoint{1002, 270}));
  EXPECT_EQ(model.FinalGrid[4][4], (GridPoint{501, 270}));
  EXPECT_EQ(model.FinalGrid[12][4], (GridPoint{1461, 270}));
  EXPECT_EQ(model.FinalGrid[2][2], (GridPoint{245, 135}));
  for (int i = 0; i <= 16; ++i) {
    EXPECT_EQ(model.FinalGrid[i][0], (GridPoint{120.0f * i, 0}));
    EXPECT_EQ(model.FinalGrid[i][16], (GridPoint{120.0f * i, 1080}));
    EXPECT_EQ(model.FinalGrid[0][i].x, 0);
    EXPECT_EQ(model.FinalGrid[16][i].x, 1920);
  }
}

TEST(WarpTables, SinglePointInFullGridMovesOnlyThatPoint) {
  WarpModel model = modelAt1920x1080(6);
  ChannelWarp& c = model.channel(0);
  c.GridOffset[5][9] = {-10, 7};
  model.RenewGrid(0);
  const PointGrid positions = c.GridPos;
  ASSERT_TRUE(model.BuildWarpTables(0).ok());
  EXPECT_EQ(c.GridPos, positions);
  EXPECT_EQ(model.FinalGrid, positions);
  EXPECT_EQ(model.FinalGrid[5][9], (GridPoint{590, 614}));
}

// Samples more than one grid segment outside the warped frame take the source limits,
// stored as their low 16 bits.
TEST(WarpTables, FarOutsideSamplesTakeTheLimitWords) {
  struct Case {
    int corner;
    OffsetPair offset;
    bool xTable;
    int r, s;
    std::uint16_t word;
  };
  const Case cases[] = {
      {0, {200, 0}, true, 0, 0, 0xC001},     // left of column 0: -1024
      {1, {-200, 0}, true, 120, 0, 0xBFC0},  // right of column 16: 3068
      {0, {0, 200}, false, 0, 0, 0xC001},    // above row 0: -1024
      {2, {0, -200}, false, 0, 68, 0xBFF0},  // below row 16: 3071
  };
  for (const Case& test : cases) {
    WarpModel model = modelAt1920x1080(0);
    model.channel(0).WarpCornerOffset[test.corner] = test.offset;
    model.RenewGrid(0);
    ASSERT_TRUE(model.BuildWarpTables(0).ok());
    const std::int16_t word =
        test.xTable ? xWord(model, test.r, test.s) : yWord(model, test.r, test.s);
    EXPECT_EQ(static_cast<std::uint16_t>(word), test.word) << "corner " << test.corner;
  }
  EXPECT_EQ(static_cast<std::uint16_t>(tableWord(kSourceMin)), 0xC001);
  EXPECT_EQ(static_cast<std::uint16_t>(tableWord(kSourceMaxX)), 0xBFC0);
  EXPECT_EQ(static_cast<std::uint16_t>(tableWord(kSourceMaxY)), 0xBFF0);
}

TEST(WarpTables, ArithmeticFailuresFailTheBuild) {
  struct Case {
    const char* name;
    void (*arrange)(WarpModel&);
    const char* message;
  };
  const Case cases[] = {
      {"no resolution yet", [](WarpModel& model) { model = WarpModel(); }, "output size is zero"},
      {"neighbours round to one pixel",
       [](WarpModel& model) {
         model.SetGridMode(0, 6);
         model.channel(0).GridOffset[1][3] = {-120, 0};
         model.RenewGrid(0);
       },
       "knots coincide"},
      {"control points on one column",
       [](WarpModel& model) {
         model.SetGridMode(0, 1);
         model.channel(0).GridOffset[8][8] = {0, -540};
         model.RenewGrid(0);
       },
       "knots coincide"},
      {"degenerate corners",
       [](WarpModel& model) {
         ChannelWarp& c = model.channel(0);
         c.WarpCornerOffset = {{{0, 0}, {-1920, 0}, {0, -1080}, {-1920, -1080}}};
         model.RenewGrid(0);
       },
       "degenerate"},
  };
  for (const Case& test : cases) {
    WarpModel model = modelAt1920x1080();
    test.arrange(model);
    const WarpStatus status = model.BuildWarpTables(0);
    EXPECT_FALSE(status.ok()) << test.name;
    EXPECT_NE(status.message().find(test.message), std::string::npos)
        << test.name << ": " << status.message();
  }
}

TEST(WarpTables, SizeBeyondTheTablesFailsInsteadOfOverrunning) {
  WarpModel model = modelAt1920x1080();
  ChannelWarp& c = model.channel(0);
  c.OutputWidth = 4000;  // set behind the model's back
  c.BlockCountX = 250;
  const WarpStatus status = model.BuildWarpTables(0);
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.message().find("does not fit the tables"), std::string::npos);
}

}  // namespace
}  // namespace korvel2::warp
