#include "warp/table_sampling.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "warp/lanes.h"
#include "warp/local_spline.h"
#include "warp/spline_walk.h"

namespace korvel2::warp {

namespace {

constexpr int kLanes = SplineBatch::kLanes;

// One spline across the 17 grid lines: its knots and segments.
struct LineSpline {
  std::array<float, kGridLines> knots;
  std::array<SplineSegment, kGridLines - 1> segments;

  float knot(int i) const { return knots[i]; }
  const SplineSegment& segment(int i) const { return segments[i]; }
};

// The same for a spline still in its lane of a fitted batch.
struct BatchLane {
  const SplineBatch& batch;
  int lane;

  float knot(int i) const { return batch.knots[i][lane]; }
  SplineSegment segment(int i) const { return batch.segment(i, lane); }
};

// For each grid line, the positions of its crossings with every sample line, stored
// crossing-major so that a block of sample lines can be fitted together. Each line has the
// room walkSpline writes to.
using Crossings = std::array<std::array<float, kPaddedLineSamples>, kGridLines>;

WarpStatus failure(const std::string& where, const char* why) {
  return WarpStatus::failure("warp tables not built: " + where + ": " + why);
}

// Fits `lineCount` splines of 17 knots each, kLanes at a time: `fill(batch, line, lane)`
// puts the knots and values of `line` into `lane` of the batch, `use(batch, line, lane)`
// takes the fitted spline. Returns the first line that failed, with its error.
template <typename Fill, typename Use>
SplineBatchError fitLines(int lineCount, Fill&& fill, Use&& use) {
  SplineBatch batch;
  batch.knotCount = kGridLines;
  for (int first = 0; first < lineCount; first += kLanes) {
    batch.laneCount = std::min(kLanes, lineCount - first);
    for (int lane = 0; lane < batch.laneCount; ++lane) {
      fill(batch, first + lane, lane);
    }
    const SplineBatchError result = fitLocalSplines(batch);
    if (result.error != SplineFitError::None) {
      return {result.error, first + result.lane};
    }
    for (int lane = 0; lane < batch.laneCount; ++lane) {
      use(batch, first + lane, lane);
    }
  }
  return {};
}

LineSpline takeLine(const SplineBatch& batch, int lane) {
  LineSpline line;
  for (int i = 0; i < kGridLines; ++i) {
    line.knots[i] = batch.knots[i][lane];
  }
  for (int i = 0; i < kGridLines - 1; ++i) {
    line.segments[i] = batch.segment(i, lane);
  }
  return line;
}

// Splines of every grid row (y as a function of x) or every grid column (x as a function of
// y) of the final grid.
WarpStatus fitGridLines(const PointGrid& grid, bool rows, std::array<LineSpline, kGridLines>& out) {
  const SplineBatchError result = fitLines(
      kGridLines,
      [&](SplineBatch& batch, int line, int lane) {
        for (int i = 0; i < kGridLines; ++i) {
          const GridPoint& point = rows ? grid[i][line] : grid[line][i];
          batch.knots[i][lane] = rows ? point.x : point.y;
          batch.values[i][lane] = rows ? point.y : point.x;
        }
      },
      [&](const SplineBatch& batch, int line, int lane) { out[line] = takeLine(batch, lane); });
  if (result.error != SplineFitError::None) {
    return failure("the spline of final grid " + std::string(rows ? "row " : "column ") +
                       std::to_string(result.lane),
                   describe(result.error));
  }
  return WarpStatus::success();
}

// Where each grid line crosses the sample lines 0..count-1 (at 16-pixel steps).
void crossSampleLines(const std::array<LineSpline, kGridLines>& gridLines, int count,
                      Crossings& crossings) {
  for (int line = 0; line < kGridLines; ++line) {
    walkSpline(gridLines[line], 0, count, crossings[line].data());
  }
}

// Sixteenths of the sources, rounded (0.5 added, truncated toward zero), after limiting them
// to kSourceMin..upperLimit. Limiting every sample costs less than a rarely but irregularly
// taken branch; a NaN source becomes the lower limit (its line fails).
Ints4 scaledSource(Floats4 source, float upperLimit) {
  source = source > kSourceMin ? source : kSourceMin;
  source = source < upperLimit ? source : upperLimit;
  return __builtin_convertvector(source * 16.0f + 0.5f, Ints4);
}

// Samples one sample line: `count` samples 16 pixels apart, each the sample's position plus
// the offset spline through the line's crossings, as table words. A sample more than one grid
// segment before the first crossing or beyond the last one takes the source limit instead of
// an extrapolated value. Returns the index of a sample whose offset is not finite, or -1.
template <typename Spline>
int sampleLine(const Spline& offset, int count, float upperLimit, std::int16_t* words) {
  const double first = offset.knot(0);
  const double last = offset.knot(kLastGridLine);
  const double firstSegment = static_cast<double>(offset.knot(1)) - first;
  const double lastSegment = last - offset.knot(kLastGridLine - 1);

  // Both tests are monotonic along the line: a run of samples before the grid, then the
  // samples the spline covers, then a run beyond it.
  int begin = 0;
  while (begin < count && begin * kSampleSpacing - first < -firstSegment) {
    ++begin;
  }
  int end = count;
  while (end > begin && (end - 1) * kSampleSpacing - last > lastSegment) {
    --end;
  }

  // The blocks may reach past end: they are written to a padded line, the run beyond the
  // grid after them.
  std::int16_t line[kPaddedLineSamples];
  const Ints4 lanes = {0, 1, 2, 3};
  Ints4 finite = lanes >= 0;  // all lanes true
  walkSpline(offset, begin, end, [&](int block, const Floats8& u, const Floats8& delta, int owned) {
    Floats4 u0, u1, delta0, delta1;
    splitLanes(u, u0, u1);
    splitLanes(delta, delta0, delta1);
    storeLanes(
        lowHalves(scaledSource(u0 + delta0, upperLimit), scaledSource(u1 + delta1, upperLimit)),
        line + block);
    finite &= (delta0 - delta0 == 0.0f) | (lanes >= owned);
    finite &= (delta1 - delta1 == 0.0f) | (lanes + 4 >= owned);
  });
  std::fill(line, line + begin, tableWord(kSourceMin));
  std::fill(line + end, line + count, tableWord(upperLimit));
  std::memcpy(words, line, static_cast<std::size_t>(count) * sizeof(std::int16_t));

  if ((finite[0] & finite[1] & finite[2] & finite[3]) != 0) {
    return -1;
  }
  int firstBad = end;
  walkSpline(offset, begin, end, [&](int block, const Floats8&, const Floats8& delta, int owned) {
    for (int lane = 0; lane < owned && lane < kWalkBlock; ++lane) {
      if (!isFiniteFloat(delta[lane])) {
        firstBad = std::min(firstBad, block + lane);
      }
    }
  });
  return firstBad;
}

// Table rows: the vertical sample line x = 16 r crosses each grid row j at L[j][r]; the spline
// of the vertical offsets RowY[j] - L[j][r] over those crossings gives source y for every value
// of row r.
WarpStatus sampleTableRows(const ChannelWarp& channel,
                           const std::array<LineSpline, kGridLines>& gridRows, int rowCount,
                           int valueCount, WarpTable& YTable) {
  Crossings L;
  crossSampleLines(gridRows, rowCount, L);
  int badRow = -1;
  int badValue = -1;
  const SplineBatchError result = fitLines(
      rowCount,
      [&](SplineBatch& batch, int r, int lane) {
        for (int j = 0; j < kGridLines; ++j) {
          batch.knots[j][lane] = L[j][r];
          batch.values[j][lane] =
              static_cast<float>(channel.RowY[j] - static_cast<double>(L[j][r]));
        }
      },
      [&](const SplineBatch& batch, int r, int lane) {
        const int bad =
            sampleLine(BatchLane{batch, lane}, valueCount, kSourceMaxY, &YTable[tableIndex(r, 0)]);
        if (bad >= 0 && badRow < 0) {
          badRow = r;
          badValue = bad;
        }
      });
  if (result.error != SplineFitError::None) {
    return failure("the crossings of table row " + std::to_string(result.lane),
                   describe(result.error));
  }
  if (badRow >= 0) {
    return failure("source y of sample " + std::to_string(badRow) + ", " + std::to_string(badValue),
                   "not finite");
  }
  return WarpStatus::success();
}

// Table values: the horizontal sample line y = 16 s crosses each grid column k at M[k][s]; the
// spline of the horizontal offsets ColumnX[k] - M[k][s] gives source x for every row at value s.
WarpStatus sampleTableValues(const ChannelWarp& channel,
                             const std::array<LineSpline, kGridLines>& gridColumns, int rowCount,
                             int valueCount, WarpTable& XTable) {
  Crossings M;
  crossSampleLines(gridColumns, valueCount, M);
  // The values of a batch are sampled into rows of their own and then moved into the table's
  // columns together, a row of the table at a time: writing each straight down a column would
  // touch a new cache line with every word.
  std::int16_t byValue[kLanes][kTableRows];
  int badRow = -1;
  int badValue = -1;
  const SplineBatchError result = fitLines(
      valueCount,
      [&](SplineBatch& batch, int s, int lane) {
        for (int k = 0; k < kGridLines; ++k) {
          batch.knots[k][lane] = M[k][s];
          batch.values[k][lane] =
              static_cast<float>(channel.ColumnX[k] - static_cast<double>(M[k][s]));
        }
      },
      [&](const SplineBatch& batch, int s, int lane) {
        const int bad = sampleLine(BatchLane{batch, lane}, rowCount, kSourceMaxX, byValue[lane]);
        if (bad >= 0 && badRow < 0) {
          badRow = bad;
          badValue = s;
        }
        if (lane + 1 == batch.laneCount) {
          const int first = s - lane;
          for (int r = 0; r < rowCount; ++r) {
            for (int l = 0; l < batch.laneCount; ++l) {
              XTable[tableIndex(r, first + l)] = byValue[l][r];
            }
          }
        }
      });
  if (result.error != SplineFitError::None) {
    return failure("the crossings of table value " + std::to_string(result.lane),
                   describe(result.error));
  }
  if (badRow >= 0) {
    return failure("source x of sample " + std::to_string(badRow) + ", " + std::to_string(badValue),
                   "not finite");
  }
  return WarpStatus::success();
}

}  // namespace

WarpStatus sampleWarpTables(const ChannelWarp& channel, const PointGrid& FinalGrid,
                            WarpTable& XTable, WarpTable& YTable) {
  const int rowCount = channel.BlockCountX + 1;
  const int valueCount = channel.BlockCountY + 1;
  if (rowCount < 1 || rowCount > kTableRows || valueCount < 1 || valueCount > kTableRowValues) {
    return WarpStatus::failure("warp tables not built: the output size " +
                               std::to_string(channel.OutputWidth) + " x " +
                               std::to_string(channel.OutputHeight) + " does not fit the tables");
  }
  std::array<LineSpline, kGridLines> gridRows;
  std::array<LineSpline, kGridLines> gridColumns;
  if (WarpStatus status = fitGridLines(FinalGrid, true, gridRows); !status) {
    return status;
  }
  if (WarpStatus status = fitGridLines(FinalGrid, false, gridColumns); !status) {
    return status;
  }
  if (WarpStatus status = sampleTableRows(channel, gridRows, rowCount, valueCount, YTable);
      !status) {
    return status;
  }
  return sampleTableValues(channel, gridColumns, rowCount, valueCount, XTable);
}

}  // namespace korvel2::warp
