/*
 * Checks how a wall rectangle is cut into overlapping tiles, which layouts checkWallLayout
 * refuses, and how tile channels and a wall rectangle are read from text. The tiles come back in
 * the order of tileChannels, row by row, so tile i belongs to the i-th listed channel, and
 * tileOfChannel finds a tile again by its channel number.
 */
#include "align/wall_layout.h"

#include <gtest/gtest.h>

namespace korvel2::align {
namespace {

TEST(WallLayout, TilesOverlapByTheFractionAndSpanTheWall) {
  WallLayout layout;
  layout.wall = {100, 50, 1100, 650};
  layout.columns = 2;
  layout.rows = 2;
  layout.overlap = 0.25;
  layout.tileChannels = {3, 1, 4, 2};
  ASSERT_TRUE(checkWallLayout(layout));
  const auto tiles = wallTiles(layout);
  ASSERT_EQ(tiles.size(), 4u);
  // w = 1000 / (2 - 0.25) = 571.43; the second column starts at 100 + 0.75 w.
  const double w = 1000.0 / 1.75;
  // The rows work the same way: h = 600 / 1.75 = 342.86, so the second row starts at 50 + 0.75 h =
  // 307.14 and the last one ends on the wall's bottom edge at 650.
  const double h = 600.0 / 1.75;
  EXPECT_EQ(tiles[0].channel, 3);
  EXPECT_EQ(tiles[3].channel, 2);
  EXPECT_DOUBLE_EQ(tiles[1].area.x0, 100 + 0.75 * w);
  EXPECT_DOUBLE_EQ(tiles[1].area.x1, 1100);
  EXPECT_DOUBLE_EQ(tiles[2].area.y0, 50 + 0.75 * h);
  EXPECT_DOUBLE_EQ(tiles[3].area.y1, 650);
  // The overlap is a quarter of a tile.
  EXPECT_DOUBLE_EQ(tiles[0].area.x1 - tiles[1].area.x0, 0.25 * w);
  // Channel 4 is third in tileChannels, so with two columns it lands on the second row, first
  // column.
  EXPECT_EQ(tileOfChannel(tiles, 4)->row, 1);
  EXPECT_EQ(tileOfChannel(tiles, 4)->column, 0);
}

TEST(WallLayout, RefusesLayoutsTheBoxCannotFill) {
  // The fields are the wall rectangle, columns, rows, overlap and tileChannels; each case below
  // starts as a copy of this accepted layout and changes only what its name says.
  const WallLayout good{{0, 0, 100, 100}, 2, 1, 0.1, {1, 2}};
  struct Case {
    const char* what;
    WallLayout layout;
  };
  Case cases[] = {{"empty wall", good}, {"five tiles", good},   {"overlap 1", good},
                  {"channel 5", good},  {"channel twice", good}, {"too few channels", good}};
  // x0 equals x1, so the wall has no width.
  cases[0].layout.wall = {10, 0, 10, 100};
  cases[1].layout.columns = 5;
  cases[1].layout.tileChannels = {1, 2, 3, 4, 1};
  cases[2].layout.overlap = 1.0;
  cases[3].layout.tileChannels = {1, 5};
  cases[4].layout.tileChannels = {2, 2};
  cases[5].layout.tileChannels = {1};
  ASSERT_TRUE(checkWallLayout(good));
  for (const Case& c : cases) {
    const warp::WarpStatus status = checkWallLayout(c.layout);
    EXPECT_FALSE(status) << c.what;
    EXPECT_FALSE(status.message().empty()) << c.what;
  }
}

TEST(WallLayout, ReadsTilesAndWallFromText) {
  // Spaces after a comma are accepted, but an empty entry or a non-number refuses the whole list.
  EXPECT_EQ(parseTileChannels("2,1, 4,3").value(), (std::vector<int>{2, 1, 4, 3}));
  EXPECT_FALSE(parseTileChannels("1,,2"));
  EXPECT_FALSE(parseTileChannels("1,x"));
  const WallRect rect = parseWallRect("10.5,20,1900,1060").value();
  EXPECT_DOUBLE_EQ(rect.x0, 10.5);
  EXPECT_DOUBLE_EQ(rect.y1, 1060);
  EXPECT_FALSE(parseWallRect("1,2,3"));
  // Three numbers are too few for a rectangle, and a NaN coordinate is refused even among four.
  EXPECT_FALSE(parseWallRect("1,2,3,nan"));
}

}  // namespace
}  // namespace korvel2::align
