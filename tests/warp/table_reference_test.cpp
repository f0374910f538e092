// The table build takes shortcuts for speed (splines fitted in batches, segment searches
// resumed along a line, the limit tests decided once per line, XTable sampled by value). This
// checks it word for word against a plain rendering of the same arithmetic: one fit per line,
// a full segment search and the limit tests for every sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "warp/local_spline.h"
#include "warp/table_sampling.h"
#include "warp_test_support.h"

namespace korvel2::warp {
namespace {

using Knots = std::array<float, 17>;
using Segments = std::array<SplineSegment, 16>;

// A curve over 17 knots with one segment per gap between neighbouring knots; at evaluates it at u
// through evaluateSpline.
struct Spline {
  Knots knots;
  Segments segments;
  float at(float u) const { return evaluateSpline(knots, segments, u); }
};

// A failed fit counts as a non-fatal test failure, and the spline is still returned, so the
// comparison carries on for the remaining lines.
Spline fit(const Knots& knots, const Knots& values) {
  Spline spline{knots, {}};
  EXPECT_EQ(FitLocalSpline(knots, values, spline.segments), SplineFitError::None);
  return spline;
}

// Maps an output position to a source coordinate. A position more than one first gap below
// crossings[0] gives kSourceMin, and one more than one last gap past crossings[16] gives upper.
// For example, with crossings 10 and 26 the gap is 16, so position -8 (-18 < -16) gives
// kSourceMin, while position 0 (-10) falls through to the spline.
float source(int position, const Knots& crossings, const Spline& offset, float upper) {
  if (position - static_cast<double>(crossings[0]) <
      -(static_cast<double>(crossings[1]) - crossings[0])) {
    return kSourceMin;
  }
  if (position - static_cast<double>(crossings[16]) >
      static_cast<double>(crossings[16]) - crossings[15]) {
    return upper;
  }
  // Between the outer knots and one gap beyond them, the offset spline is still evaluated.
  const float delta = offset.at(static_cast<float>(position));
  // The sum is taken in double, narrowed to float and then clamped to the range kSourceMin to
  // upper.
  return std::clamp(static_cast<float>(position + static_cast<double>(delta)), kSourceMin, upper);
}

// Row spline `line` uses the x of grid[i][line] as knots and its y as values, and column splines
// swap the two. Each spline therefore gives where its grid line crosses a given coordinate. From
// these crossings, each table line gets its own offset spline, fitted once per line.
void referenceTables(const ChannelWarp& c, const PointGrid& grid, WarpTable& x, WarpTable& y) {
  std::array<Spline, 17> rows;
  std::array<Spline, 17> columns;
  for (int line = 0; line < 17; ++line) {
    Knots rowKnots, rowValues, columnKnots, columnValues;
    for (int i = 0; i < 17; ++i) {
      rowKnots[i] = grid[i][line].x;
      rowValues[i] = grid[i][line].y;
      columnKnots[i] = grid[line][i].y;
      columnValues[i] = grid[line][i].x;
    }
    rows[line] = fit(rowKnots, rowValues);
    columns[line] = fit(columnKnots, columnValues);
  }
  // Table row r stands for x = 16r. Crossing j is the y where grid row j meets that line, and the
  // offset is how far c.RowY[j] lies from it. For example, a crossing of 100.0 with RowY 96 gives
  // an offset of -4.
  for (int r = 0; r <= c.BlockCountX; ++r) {
    Knots crossings, offsets;
    for (int j = 0; j < 17; ++j) {
      crossings[j] = rows[j].at(static_cast<float>(16 * r));
      offsets[j] = static_cast<float>(c.RowY[j] - static_cast<double>(crossings[j]));
    }
    const Spline offset = fit(crossings, offsets);
    // The bound is inclusive, so BlockCountY blocks get BlockCountY + 1 samples and both frame
    // edges receive a word.
    for (int s = 0; s <= c.BlockCountY; ++s) {
      y[tableIndex(r, s)] = tableWord(source(16 * s, crossings, offset, kSourceMaxY));
    }
  }
  // This mirrors the row pass with x and y swapped and fills the x table.
  for (int s = 0; s <= c.BlockCountY; ++s) {
    Knots crossings, offsets;
    for (int k = 0; k < 17; ++k) {
      crossings[k] = columns[k].at(static_cast<float>(16 * s));
      offsets[k] = static_cast<float>(c.ColumnX[k] - static_cast<double>(crossings[k]));
    }
    const Spline offset = fit(crossings, offsets);
    for (int r = 0; r <= c.BlockCountX; ++r) {
      x[tableIndex(r, s)] = tableWord(source(16 * r, crossings, offset, kSourceMaxX));
    }
  }
}

TEST(TableBuild, MatchesThePlainRenderingWordForWord) {
  struct Case {
    const char* name;
    int mode, width, height;
    int pointJitter, cornerJitter;
    unsigned seed;
  };
  const Case cases[] = {
      {"bent 17x17 with keystone", 6, 1920, 1080, 40, 120, 1},
      {"largest frame, 5x5", 3, 1984, 1232, 60, 80, 2},
      {"small odd frame, 9x5", 4, 1000, 600, 25, 300, 3},
      {"corners far out", 0, 1280, 800, 0, 400, 5},
  };
  for (const Case& test : cases) {
    WarpModel model;
    model.SetGridMode(0, test.mode);
    ASSERT_TRUE(model.SetOutputResolution(0, test.width, test.height).ok());
    ChannelWarp& c = model.channel(0);
    std::mt19937 random(test.seed);
    std::uniform_int_distribution<int> point(-test.pointJitter, test.pointJitter);
    std::uniform_int_distribution<int> corner(-test.cornerJitter, test.cornerJitter);
    // Only interior points 1 to 15 are jittered, so the grid's outer ring keeps its place and only
    // the corner offsets move the frame edge.
    for (int k = 1; k < 16; ++k) {
      for (int j = 1; j < 16; ++j) {
        c.GridOffset[k][j] = {point(random), point(random)};
      }
    }
    for (OffsetPair& offset : c.WarpCornerOffset) {
      offset = {corner(random), corner(random)};
    }
    // The build must still succeed with row 5's knots unsorted, because the status is asserted ok
    // below.
    if (test.mode == 6) {
      c.GridOffset[5][5].x = 150;  // past its right neighbour: row 5's knots are out of order
    }
    model.RenewGrid(0);
    const WarpStatus status = model.BuildWarpTables(0);
    ASSERT_TRUE(status.ok()) << test.name << ": " << status.message();

    // Both reference tables start at zero, and only entries inside BlockCountX by BlockCountY are
    // compared.
    WarpTable x{}, y{};
    referenceTables(c, model.FinalGrid, x, y);
    // Counts x-table words that hit either limit, so the cases with far-out corners can prove the
    // limit branches in source were taken.
    int limits = 0;
    for (int r = 0; r <= c.BlockCountX; ++r) {
      for (int s = 0; s <= c.BlockCountY; ++s) {
        ASSERT_EQ(model.XTable[tableIndex(r, s)], x[tableIndex(r, s)])
            << test.name << " x " << r << ", " << s;
        ASSERT_EQ(model.YTable[tableIndex(r, s)], y[tableIndex(r, s)])
            << test.name << " y " << r << ", " << s;
        limits += x[tableIndex(r, s)] == tableWord(kSourceMin) ||
                  x[tableIndex(r, s)] == tableWord(kSourceMaxX);
      }
    }
    // Only the cases with corner jitter of 300 and 400 must reach a limit.
    if (test.cornerJitter >= 300) {
      EXPECT_GT(limits, 0) << test.name << ": the limits were not exercised";
    }
  }
}

// Many random warps at many sizes: neighbouring sample lines whose grid segments end at
// different samples, folds, partly filled batches and frames of a block or two.
TEST(TableBuild, MatchesThePlainRenderingOnRandomWarps) {
  // The fixed seed makes a failing round reproducible from the round number in the message.
  std::mt19937 random(2024);
  int built = 0;
  for (int round = 0; round < 120; ++round) {
    const int mode = static_cast<int>(random() % 7);
    // Rounds with round % 4 == 0 get a width of 1 to 64, and those with round % 4 == 1 get such a
    // height, giving frames only a block or two across.
    const int width = round % 4 == 0 ? static_cast<int>(random() % 64) + 1
                                     : static_cast<int>(random() % kMaxOutputWidth) + 1;
    const int height = round % 4 == 1 ? static_cast<int>(random() % 64) + 1
                                      : static_cast<int>(random() % kMaxOutputHeight) + 1;
    WarpModel model;
    model.SetGridMode(0, mode);
    ASSERT_TRUE(model.SetOutputResolution(0, width, height).ok());
    ChannelWarp& c = model.channel(0);
    // Up to a third of a grid cell for the points, a fifth of the frame for the corners.
    const int pointJitter = static_cast<int>(random() % (std::min(width, height) / 48 + 1));
    const int cornerJitter = static_cast<int>(random() % (std::min(width, height) / 5 + 1));
    std::uniform_int_distribution<int> point(-pointJitter, pointJitter);
    std::uniform_int_distribution<int> corner(-cornerJitter, cornerJitter);
    for (int k = 0; k < 17; ++k) {
      for (int j = 0; j < 17; ++j) {
        c.GridOffset[k][j] = {point(random), point(random)};
      }
    }
    for (OffsetPair& offset : c.WarpCornerOffset) {
      offset = {corner(random), corner(random)};
    }
    model.RenewGrid(0);
    if (!model.BuildWarpTables(0).ok()) {
      continue;  // points that came to coincide; the failure itself is tested elsewhere
    }
    ++built;
    // The reference starts as a copy of the built tables, so entries outside the used range match
    // by construction. referenceTables overwrites only the used range, and the whole-table
    // comparison then checks that range.
    WarpTable x = model.XTable;
    WarpTable y = model.YTable;
    referenceTables(c, model.FinalGrid, x, y);
    ASSERT_EQ(model.XTable, x) << "round " << round << ": mode " << mode << ", " << width << " x "
                               << height;
    ASSERT_EQ(model.YTable, y) << "round " << round;
    // Entries past the used range are checked against fixed values: 256 per step of r along the x
    // table, and 256 per step of s along the y table.
    for (int r = c.BlockCountX + 1; r < kTableRows; ++r) {
      ASSERT_EQ(model.XTable[tableIndex(r, 0)], 256 * r) << "round " << round;
    }
    for (int s = c.BlockCountY + 1; s < kTableRowValues; ++s) {
      ASSERT_EQ(model.XTable[tableIndex(0, s)], 0) << "round " << round;
      ASSERT_EQ(model.YTable[tableIndex(0, s)], 256 * s) << "round " << round;
    }
  }
  // At least 91 of the 120 rounds must build, so the skip above cannot hide a general failure.
  EXPECT_GT(built, 90);
}

}  // namespace
}  // namespace korvel2::warp
