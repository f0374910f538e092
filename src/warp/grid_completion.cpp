#include "warp/grid_completion.h"

#include <algorithm>
#include <array>
#include <string>

#include "warp/grid_modes.h"
#include "warp/local_spline.h"

namespace korvel2::warp {

namespace {

// Position i of n steps from a to b: (i b + (n - i) a) / n.
float between(float a, float b, int i, int n) {
  return static_cast<float>((static_cast<double>(i) * b + static_cast<double>(n - i) * a) / n);
}

WarpStatus fitFailure(const char* line, int index, SplineFitError error) {
  return WarpStatus::failure("warp tables not built: the grid completion along control " +
                             std::string(line) + " " + std::to_string(index) + " failed, " +
                             describe(error));
}

// Completes the points between the control points along every control row (`alongRows`:
// knots x, values y) or every control column (knots y, values x). The splines of the lines
// are fitted together, kLanes at a time; each line only reads its own control points, which
// no line writes.
WarpStatus completeControlLines(PointGrid& pos, const ControlLines& lines,
                                const ControlLines& across, bool alongRows) {
  // The grid point at position `a` across line `line`.
  const auto point = [&](int line, int a) -> GridPoint& {
    return alongRows ? pos[a][line] : pos[line][a];
  };
  constexpr int kLanes = SplineBatch::kLanes;
  SplineBatch batch;
  batch.knotCount = across.count;
  for (int first = 0; first < lines.count; first += kLanes) {
    batch.laneCount = std::min(kLanes, lines.count - first);
    for (int lane = 0; lane < batch.laneCount; ++lane) {
      const int line = lines.index[first + lane];
      for (int a = 0; a < across.count; ++a) {
        const GridPoint& control = point(line, across.index[a]);
        batch.knots[a][lane] = alongRows ? control.x : control.y;
        batch.values[a][lane] = alongRows ? control.y : control.x;
      }
    }
    const SplineBatchError result = fitLocalSplines(batch);
    if (result.error != SplineFitError::None) {
      return fitFailure(alongRows ? "row" : "column", lines.index[first + result.lane],
                        result.error);
    }
    for (int lane = 0; lane < batch.laneCount; ++lane) {
      const int line = lines.index[first + lane];
      // In each gap between neighbouring control points s and t the knot coordinate steps
      // evenly and the gap's own segment gives the other one (no segment search).
      for (int gap = 0; gap + 1 < across.count; ++gap) {
        const int s = across.index[gap];
        const int t = across.index[gap + 1];
        const float from = batch.knots[gap][lane];
        const float to = batch.knots[gap + 1][lane];
        const SplineSegment segment = batch.segment(gap, lane);
        for (int i = 1; i < t - s; ++i) {
          const float along = between(from, to, i, t - s);
          const float value = evaluateSegment(segment, along - from);
          point(line, s + i) = alongRows ? GridPoint{along, value} : GridPoint{value, along};
        }
      }
    }
  }
  return WarpStatus::success();
}

}  // namespace

WarpStatus completeGrid(ChannelWarp& channel) {
  const int mode = channel.GridMode;
  if (mode == kCornerMode || mode == kFullGridMode || !isValidGridMode(mode)) {
    return WarpStatus::success();
  }
  const auto& columnActive = ModeColumnActive[mode];
  const auto& rowActive = ModeRowActive[mode];
  const ControlLines columns = controlLines(ModeColumnActive, mode);
  const ControlLines rows = controlLines(ModeRowActive, mode);
  PointGrid& pos = channel.GridPos;

  if (WarpStatus status = completeControlLines(pos, rows, columns, true); !status) {
    return status;
  }
  if (WarpStatus status = completeControlLines(pos, columns, rows, false); !status) {
    return status;
  }

  // The rest linearly: x across each other row between the control columns (whose points the
  // column splines placed), y down each other column between the control rows (placed by the
  // row splines). A point on neither kind of line gets both.
  for (int j = 0; j < kGridLines; ++j) {
    if (rowActive[j] != 0) {
      continue;
    }
    for (int gap = 0; gap + 1 < columns.count; ++gap) {
      const int s = columns.index[gap];
      const int t = columns.index[gap + 1];
      for (int i = 1; i < t - s; ++i) {
        pos[s + i][j].x = between(pos[s][j].x, pos[t][j].x, i, t - s);
      }
    }
  }
  for (int k = 0; k < kGridLines; ++k) {
    if (columnActive[k] != 0) {
      continue;
    }
    for (int gap = 0; gap + 1 < rows.count; ++gap) {
      const int s = rows.index[gap];
      const int t = rows.index[gap + 1];
      for (int i = 1; i < t - s; ++i) {
        pos[k][s + i].y = between(pos[k][s].y, pos[k][t].y, i, t - s);
      }
    }
  }
  return WarpStatus::success();
}

}  // namespace korvel2::warp
