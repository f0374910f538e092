#include "warp/table_sampling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "warp/local_spline.h"

namespace korvel2::warp {

namespace {

using LineKnots = std::array<float, kGridLines>;
using LineSegments = std::array<SplineSegment, kGridLines - 1>;

// The 17 splines of one direction of the final grid, each with its knots.
struct GridLineSplines {
  std::array<LineKnots, kGridLines> knots;
  std::array<LineSegments, kGridLines> segments;
};

// One spline across the 17 grid lines: where a sample line crosses each of them, and the
// offset spline through those crossings.
struct CrossingSpline {
  LineKnots crossings;
  LineKnots offsets;
  LineSegments segments;
};

WarpStatus failure(const std::string& where, const char* why) {
  return WarpStatus::failure("warp tables not built: " + where + ": " + why);
}

std::string lineName(const char* kind, int index) {
  return std::string(kind) + " " + std::to_string(index);
}

// Splines of every grid row (y as a function of x) or every grid column (x as a function of
// y) of the final grid.
WarpStatus fitGridLines(const PointGrid& grid, bool rows, GridLineSplines& out) {
  LineKnots values{};
  for (int line = 0; line < kGridLines; ++line) {
    for (int i = 0; i < kGridLines; ++i) {
      const GridPoint& point = rows ? grid[i][line] : grid[line][i];
      out.knots[line][i] = rows ? point.x : point.y;
      values[i] = rows ? point.y : point.x;
    }
    const SplineFitError error = FitLocalSpline(out.knots[line], values, out.segments[line]);
    if (error != SplineFitError::None) {
      return failure("the spline of final grid " + lineName(rows ? "row" : "column", line),
                     describe(error));
    }
  }
  return WarpStatus::success();
}

// Whether a sample lies more than one segment before the first or beyond the last crossing;
// such samples take the source limits instead of an extrapolated value.
bool beforeFirstLine(double position, const LineKnots& crossings) {
  return position - crossings[0] < -(static_cast<double>(crossings[1]) - crossings[0]);
}
bool beyondLastLine(double position, const LineKnots& crossings) {
  return position - crossings[kLastGridLine] >
         static_cast<double>(crossings[kLastGridLine]) - crossings[kLastGridLine - 1];
}

// Source position of the sample at `position` along one sample line, or NaN when the
// extrapolated offset is not finite.
float sourcePosition(int position, const CrossingSpline& spline, SplineWalker& walker,
                     float upperLimit) {
  float source;
  if (beforeFirstLine(position, spline.crossings)) {
    source = kSourceMin;
  } else if (beyondLastLine(position, spline.crossings)) {
    source = upperLimit;
  } else {
    const float offset = walker(static_cast<float>(position));
    if (!std::isfinite(offset)) {
      return offset;
    }
    source = static_cast<float>(position + static_cast<double>(offset));
  }
  return std::clamp(source, kSourceMin, upperLimit);
}

}  // namespace

std::int16_t tableWord(float source) {
  const auto scaled =
      static_cast<std::int32_t>(std::trunc(static_cast<double>(source) * 16.0 + 0.5));
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(scaled & 0xFFFF));
}

WarpStatus sampleWarpTables(const ChannelWarp& channel, const PointGrid& FinalGrid,
                            WarpTable& XTable, WarpTable& YTable) {
  const int lastRow = channel.BlockCountX;
  const int lastValue = channel.BlockCountY;
  if (lastRow < 0 || lastRow >= kTableRows || lastValue < 0 || lastValue >= kTableRowValues) {
    return WarpStatus::failure("warp tables not built: the output size " +
                               std::to_string(channel.OutputWidth) + " x " +
                               std::to_string(channel.OutputHeight) + " does not fit the tables");
  }

  GridLineSplines rowSplines;
  GridLineSplines columnSplines;
  if (WarpStatus status = fitGridLines(FinalGrid, true, rowSplines); !status) {
    return status;
  }
  if (WarpStatus status = fitGridLines(FinalGrid, false, columnSplines); !status) {
    return status;
  }

  // Table rows: the vertical sample line x = 16 r crosses each grid row; the vertical-offset
  // spline through those crossings gives source y for every value of the row. Sample lines
  // are visited in increasing order so that each grid row's segment search resumes.
  {
    std::array<SplineWalker, kGridLines> gridRow;
    for (int j = 0; j < kGridLines; ++j) {
      gridRow[j] =
          SplineWalker(rowSplines.knots[j].data(), rowSplines.segments[j].data(), kGridLines - 1);
    }
    CrossingSpline line;
    for (int r = 0; r <= lastRow; ++r) {
      const auto xs = static_cast<float>(r * kSampleSpacing);
      for (int j = 0; j < kGridLines; ++j) {
        line.crossings[j] = gridRow[j](xs);
        line.offsets[j] =
            static_cast<float>(channel.RowY[j] - static_cast<double>(line.crossings[j]));
      }
      const SplineFitError error = FitLocalSpline(line.crossings, line.offsets, line.segments);
      if (error != SplineFitError::None) {
        return failure("the crossings of table row " + std::to_string(r), describe(error));
      }
      SplineWalker offset(line.crossings.data(), line.segments.data(), kGridLines - 1);
      for (int s = 0; s <= lastValue; ++s) {
        const float source = sourcePosition(s * kSampleSpacing, line, offset, kSourceMaxY);
        if (!std::isfinite(source)) {
          return failure("source y of sample " + std::to_string(r) + ", " + std::to_string(s),
                         "not finite");
        }
        YTable[tableIndex(r, s)] = tableWord(source);
      }
    }
  }

  // Table values: the horizontal sample line y = 16 s crosses each grid column; the
  // horizontal-offset spline through those crossings gives source x for every row.
  {
    std::array<SplineWalker, kGridLines> gridColumn;
    for (int k = 0; k < kGridLines; ++k) {
      gridColumn[k] = SplineWalker(columnSplines.knots[k].data(), columnSplines.segments[k].data(),
                                   kGridLines - 1);
    }
    CrossingSpline line;
    for (int s = 0; s <= lastValue; ++s) {
      const auto ys = static_cast<float>(s * kSampleSpacing);
      for (int k = 0; k < kGridLines; ++k) {
        line.crossings[k] = gridColumn[k](ys);
        line.offsets[k] =
            static_cast<float>(channel.ColumnX[k] - static_cast<double>(line.crossings[k]));
      }
      const SplineFitError error = FitLocalSpline(line.crossings, line.offsets, line.segments);
      if (error != SplineFitError::None) {
        return failure("the crossings of table value " + std::to_string(s), describe(error));
      }
      SplineWalker offset(line.crossings.data(), line.segments.data(), kGridLines - 1);
      for (int r = 0; r <= lastRow; ++r) {
        const float source = sourcePosition(r * kSampleSpacing, line, offset, kSourceMaxX);
        if (!std::isfinite(source)) {
          return failure("source x of sample " + std::to_string(r) + ", " + std::to_string(s),
                         "not finite");
        }
        XTable[tableIndex(r, s)] = tableWord(source);
      }
    }
  }
  return WarpStatus::success();
}

}  // namespace korvel2::warp
