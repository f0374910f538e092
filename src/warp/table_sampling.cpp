#include "warp/table_sampling.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "warp/batch_walk.h"
#include "warp/lanes.h"
#include "warp/local_spline.h"

namespace korvel2::warp {

namespace {

constexpr int kLanes = SplineBatch::kLanes;

// Where every grid line crosses each sample line: one row of crossings per sample line, the
// knots of that line's offset spline. A row has room for the eight lanes of the last batch of
// grid lines.
constexpr int kCrossingRow = (kGridLines + kLanes - 1) / kLanes * kLanes;
using Crossings = std::array<std::array<float, kCrossingRow>, kTableRows>;

// Table words of a batch of sample lines, one row of lanes per sample.
using BatchWords = std::array<std::array<std::int16_t, kLanes>, kTableRows>;

WarpStatus failure(const std::string& where, const char* why) {
  return WarpStatus::failure("warp tables not built: " + where + ": " + why);
}

// Fits `lineCount` splines of 17 knots each, kLanes at a time: `fill(batch, line, lane)`
// puts the knots and values of `line` into `lane` of the batch, `use(batch, first)` takes the
// fitted batch, whose lane 0 is line `first`. Returns the first line that failed, with its
// error.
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
    use(batch, first);
  }
  return {};
}

// Splines of every grid row (y as a function of x) or every grid column (x as a function of
// y) of the final grid, and where they cross the sample lines 0..count-1 (at 16-pixel steps).
WarpStatus crossGridLines(const PointGrid& grid, bool rows, int count, Crossings& crossings) {
  const SplineBatchError result = fitLines(
      kGridLines,
      [&](SplineBatch& batch, int line, int lane) {
        for (int i = 0; i < kGridLines; ++i) {
          const GridPoint& point = rows ? grid[i][line] : grid[line][i];
          batch.knots[i][lane] = rows ? point.x : point.y;
          batch.values[i][lane] = rows ? point.y : point.x;
        }
      },
      [&](const SplineBatch& batch, int first) {
        walkSplineBatch(batch, count, [&](int s, float, const Floats8& crossing) {
          storeLanes(crossing, &crossings[s][first]);
        });
      });
  if (result.error != SplineFitError::None) {
    return failure("the spline of final grid " + std::string(rows ? "row " : "column ") +
                       std::to_string(result.lane),
                   describe(result.error));
  }
  return WarpStatus::success();
}

// Sixteenths of the sources, rounded (0.5 added, truncated toward zero), after limiting them
// to kSourceMin..upperLimit. Limiting every sample costs less than a rarely but irregularly
// taken branch; a NaN source becomes the lower limit (its line fails).
Ints4 scaledSource(Floats4 source, float upperLimit) {
  source = source > kSourceMin ? source : kSourceMin;
  source = source < upperLimit ? source : upperLimit;
  return __builtin_convertvector(source * 16.0f + 0.5f, Ints4);
}

// The samples of one line that its offset spline covers: a sample more than one grid segment
// before the first crossing or beyond the last one takes the source limit instead. Both tests
// are monotonic along the line: a run of samples before the grid, then the samples the spline
// covers, then a run beyond it.
struct CoveredSamples {
  int begin;
  int end;
};

CoveredSamples coveredSamples(const SplineBatch& batch, int lane, int count) {
  const double first = batch.knots[0][lane];
  const double last = batch.knots[kLastGridLine][lane];
  const double firstSegment = static_cast<double>(batch.knots[1][lane]) - first;
  const double lastSegment = last - batch.knots[kLastGridLine - 1][lane];
  int begin = 0;
  while (begin < count && begin * kSampleSpacing - first < -firstSegment) {
    ++begin;
  }
  int end = count;
  while (end > begin && (end - 1) * kSampleSpacing - last > lastSegment) {
    --end;
  }
  return {begin, end};
}

// The first sample of `lane` whose offset is not finite, or -1; looked for sample by sample.
int firstNonFiniteSample(const SplineBatch& batch, int lane, CoveredSamples covered) {
  std::array<float, kGridLines> knots;
  std::array<SplineSegment, kGridLines - 1> segments;
  for (int i = 0; i < kGridLines; ++i) {
    knots[i] = batch.knots[i][lane];
  }
  for (int i = 0; i + 1 < kGridLines; ++i) {
    segments[i] = batch.segment(i, lane);
  }
  for (int s = covered.begin; s < covered.end; ++s) {
    if (!isFiniteFloat(evaluateSpline(knots, segments, static_cast<float>(s * kSampleSpacing)))) {
      return s;
    }
  }
  return -1;
}

struct NonFiniteSample {
  int lane = -1;
  int sample = -1;
};

// Samples a batch of sample lines, one per lane: `count` samples 16 pixels apart, each the
// sample's position plus the lane's offset spline (through the line's crossings), as table
// words, or a source limit outside the samples the spline covers. Returns the first lane and
// sample whose offset is not finite, if any.
NonFiniteSample sampleLines(const SplineBatch& batch, int count, float upperLimit,
                            BatchWords& words) {
  Ints4 finiteLow = Ints4{} == 0;  // all lanes true
  Ints4 finiteHigh = finiteLow;
  walkSplineBatch(batch, count, [&](int s, float position, const Floats8& offset) {
    Floats4 low;
    Floats4 high;
    splitLanes(offset, low, high);
    // A float addition rounds the exact sum once, as forming it wider and storing it would.
    storeLanes(lowHalves(scaledSource(position + low, upperLimit),
                         scaledSource(position + high, upperLimit)),
               words[s].data());
    finiteLow &= low - low == 0.0f;
    finiteHigh &= high - high == 0.0f;
  });
  const Ints4 finite = finiteLow & finiteHigh;
  // Any non-finite offset, even where a limit replaces it, is looked into lane by lane.
  const bool allFinite = (finite[0] & finite[1] & finite[2] & finite[3]) != 0;

  NonFiniteSample bad;
  for (int lane = 0; lane < batch.laneCount; ++lane) {
    const CoveredSamples covered = coveredSamples(batch, lane, count);
    for (int s = 0; s < covered.begin; ++s) {
      words[s][lane] = tableWord(kSourceMin);
    }
    for (int s = covered.end; s < count; ++s) {
      words[s][lane] = tableWord(upperLimit);
    }
    if (!allFinite && bad.lane < 0) {
      if (const int sample = firstNonFiniteSample(batch, lane, covered); sample >= 0) {
        bad = {lane, sample};
      }
    }
  }
  return bad;
}

// Table rows: the vertical sample line x = 16 r crosses each grid row j at L[r][j]; the spline
// of the vertical offsets RowY[j] - L[r][j] over those crossings gives source y for every value
// of row r.
WarpStatus sampleTableRows(const ChannelWarp& channel, const Crossings& L, int rowCount,
                           int valueCount, WarpTable& YTable) {
  BatchWords words;
  NonFiniteSample bad;
  int badRow = -1;
  const SplineBatchError result = fitLines(
      rowCount,
      [&](SplineBatch& batch, int r, int lane) {
        for (int j = 0; j < kGridLines; ++j) {
          batch.knots[j][lane] = L[r][j];
          batch.values[j][lane] =
              static_cast<float>(channel.RowY[j] - static_cast<double>(L[r][j]));
        }
      },
      [&](const SplineBatch& batch, int first) {
        const NonFiniteSample found = sampleLines(batch, valueCount, kSourceMaxY, words);
        if (found.lane >= 0 && badRow < 0) {
          bad = found;
          badRow = first + found.lane;
        }
        for (int lane = 0; lane < batch.laneCount; ++lane) {
          std::int16_t* row = &YTable[tableIndex(first + lane, 0)];
          for (int s = 0; s < valueCount; ++s) {
            row[s] = words[s][lane];
          }
        }
      });
  if (result.error != SplineFitError::None) {
    return failure("the crossings of table row " + std::to_string(result.lane),
                   describe(result.error));
  }
  if (badRow >= 0) {
    return failure(
        "source y of sample " + std::to_string(badRow) + ", " + std::to_string(bad.sample),
        "not finite");
  }
  return WarpStatus::success();
}

// Table values: the horizontal sample line y = 16 s crosses each grid column k at M[s][k]; the
// spline of the horizontal offsets ColumnX[k] - M[s][k] gives source x for every row at value s.
WarpStatus sampleTableValues(const ChannelWarp& channel, const Crossings& M, int rowCount,
                             int valueCount, WarpTable& XTable) {
  BatchWords words;
  NonFiniteSample bad;
  int badValue = -1;
  const SplineBatchError result = fitLines(
      valueCount,
      [&](SplineBatch& batch, int s, int lane) {
        for (int k = 0; k < kGridLines; ++k) {
          batch.knots[k][lane] = M[s][k];
          batch.values[k][lane] =
              static_cast<float>(channel.ColumnX[k] - static_cast<double>(M[s][k]));
        }
      },
      [&](const SplineBatch& batch, int first) {
        const NonFiniteSample found = sampleLines(batch, rowCount, kSourceMaxX, words);
        if (found.lane >= 0 && badValue < 0) {
          bad = found;
          badValue = first + found.lane;
        }
        // The lanes are neighbouring values of one table row.
        const auto bytes = static_cast<std::size_t>(batch.laneCount) * sizeof(std::int16_t);
        for (int r = 0; r < rowCount; ++r) {
          std::memcpy(&XTable[tableIndex(r, first)], words[r].data(), bytes);
        }
      });
  if (result.error != SplineFitError::None) {
    return failure("the crossings of table value " + std::to_string(result.lane),
                   describe(result.error));
  }
  if (badValue >= 0) {
    return failure(
        "source x of sample " + std::to_string(bad.sample) + ", " + std::to_string(badValue),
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
  Crossings L;
  Crossings M;
  if (WarpStatus status = crossGridLines(FinalGrid, true, rowCount, L); !status) {
    return status;
  }
  if (WarpStatus status = crossGridLines(FinalGrid, false, valueCount, M); !status) {
    return status;
  }
  if (WarpStatus status = sampleTableRows(channel, L, rowCount, valueCount, YTable); !status) {
    return status;
  }
  return sampleTableValues(channel, M, rowCount, valueCount, XTable);
}

}  // namespace korvel2::warp
