#include "warp/table_sampling.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "warp/local_spline.h"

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
// crossing-major so that a block of sample lines can be fitted together.
template <std::size_t SampleLines>
using Crossings = std::array<std::array<float, SampleLines>, kGridLines>;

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

// Walks a spline along the samples u = 16 i in increasing order. The segment the search of
// evaluateSpline picks never moves back as u grows, so it is only re-examined when u reaches
// the next knot, and the current segment's coefficients are kept widened.
template <typename Spline>
class SplineTrack {
 public:
  explicit SplineTrack(const Spline& spline) : spline_(spline) { select(0); }

  // The spline's value at u (u not below the previous call's).
  float operator()(float u) {
    if (!(u < nextKnot_)) {
      int segment = segment_;
      while (segment < kLastGridLine - 1 && !(u < spline_.knot(segment + 1))) {
        ++segment;
      }
      select(segment);
    }
    const float d = u - knot_;
    const float d2 = d * d;
    const float d3 = d2 * d;
    return static_cast<float>(c0_ + c1_ * d + c2_ * d2 + c3_ * d3);
  }

 private:
  void select(int segment) {
    segment_ = segment;
    const SplineSegment piece = spline_.segment(segment);
    knot_ = spline_.knot(segment);
    nextKnot_ = segment < kLastGridLine - 1 ? spline_.knot(segment + 1)
                                            : std::numeric_limits<float>::infinity();
    c0_ = piece.c0;
    c1_ = piece.c1;
    c2_ = piece.c2;
    c3_ = piece.c3;
  }

  const Spline& spline_;
  int segment_ = 0;
  float knot_ = 0.0f;
  float nextKnot_ = 0.0f;
  double c0_ = 0.0, c1_ = 0.0, c2_ = 0.0, c3_ = 0.0;
};

// Where each grid line crosses the sample lines 0..count-1 (at 16-pixel steps).
template <std::size_t SampleLines>
void crossSampleLines(const std::array<LineSpline, kGridLines>& gridLines, int count,
                      Crossings<SampleLines>& crossings) {
  for (int line = 0; line < kGridLines; ++line) {
    SplineTrack spline(gridLines[line]);
    float* out = crossings[line].data();
    for (int i = 0; i < count; ++i) {
      out[i] = spline(static_cast<float>(i * kSampleSpacing));
    }
  }
}

// Samples one sample line: `count` samples 16 pixels apart, each the sample's position plus
// the offset spline through the line's crossings, as table words. A sample more than one grid
// segment before the first crossing or beyond the last one takes the source limit instead of
// an extrapolated value. Returns the index of a sample whose offset is not finite, or -1.
template <typename Spline>
int sampleLine(const Spline& line, int count, float upperLimit, std::int16_t* words) {
  const double first = line.knot(0);
  const double last = line.knot(kLastGridLine);
  const double firstSegment = static_cast<double>(line.knot(1)) - first;
  const double lastSegment = last - line.knot(kLastGridLine - 1);

  // Both tests are monotonic along the line: a run of samples before the grid, then the
  // samples the spline covers, then a run beyond it.
  int begin = 0;
  while (begin < count && begin * kSampleSpacing - first < -firstSegment) {
    words[begin++] = tableWord(kSourceMin);
  }
  int end = count;
  while (end > begin && (end - 1) * kSampleSpacing - last > lastSegment) {
    words[--end] = tableWord(upperLimit);
  }

  SplineTrack offset(line);
  bool allFinite = true;
  for (int i = begin; i < end; ++i) {
    const int position = i * kSampleSpacing;
    const float delta = offset(static_cast<float>(position));
    // A float addition rounds the exact sum once, as forming it wider and storing it would.
    float source = static_cast<float>(position) + delta;
    if (!(source > kSourceMin && source < upperLimit)) {  // at a limit, beyond it, or NaN
      allFinite &= isFiniteFloat(delta);
      source = std::max(kSourceMin, source);  // a NaN (reported below) becomes the limit
      source = std::min(upperLimit, source);
    }
    words[i] = tableWord(source);
  }
  if (!allFinite) {
    SplineTrack again(line);
    for (int i = begin; i < end; ++i) {
      if (!isFiniteFloat(again(static_cast<float>(i * kSampleSpacing)))) {
        return i;
      }
    }
  }
  return -1;
}

// Table rows: the vertical sample line x = 16 r crosses each grid row j at L[j][r]; the spline
// of the vertical offsets RowY[j] - L[j][r] over those crossings gives source y for every value
// of row r.
WarpStatus sampleTableRows(const ChannelWarp& channel,
                           const std::array<LineSpline, kGridLines>& gridRows, int rowCount,
                           int valueCount, WarpTable& YTable) {
  Crossings<kTableRows> L;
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
  Crossings<kTableRowValues> M;
  crossSampleLines(gridColumns, valueCount, M);
  // Each value is sampled into a row of its own and moved into the table's column at the end:
  // writing straight down a column would touch a new cache line with every word.
  std::array<std::array<std::int16_t, kTableRows>, kTableRowValues> byValue;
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
        const int bad =
            sampleLine(BatchLane{batch, lane}, rowCount, kSourceMaxX, byValue[s].data());
        if (bad >= 0 && badRow < 0) {
          badRow = bad;
          badValue = s;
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
  for (int r = 0; r < rowCount; ++r) {
    for (int s = 0; s < valueCount; ++s) {
      XTable[tableIndex(r, s)] = byValue[s][r];
    }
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
