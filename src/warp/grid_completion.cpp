#include "warp/grid_completion.h"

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

// Stage 1 along a control row j (x known, y by the row's spline): the in-between points of
// each gap between control columns.
WarpStatus completeControlRow(PointGrid& pos, const ControlLines& columns, int j) {
  std::array<float, kMaxSplineKnots> knots{};
  std::array<float, kMaxSplineKnots> values{};
  std::array<SplineSegment, kMaxSplineSegments> segments{};
  for (int a = 0; a < columns.count; ++a) {
    knots[a] = pos[columns.index[a]][j].x;
    values[a] = pos[columns.index[a]][j].y;
  }
  const SplineFitError error = FitLocalSpline(std::span(knots.data(), columns.count),
                                              std::span(values.data(), columns.count), segments);
  if (error != SplineFitError::None) {
    return fitFailure("row", j, error);
  }
  for (int gap = 0; gap + 1 < columns.count; ++gap) {
    const int s = columns.index[gap];
    const int t = columns.index[gap + 1];
    const float xs = pos[s][j].x;
    const float xt = pos[t][j].x;
    for (int i = 1; i < t - s; ++i) {
      const float x = between(xs, xt, i, t - s);
      pos[s + i][j] = {x, evaluateSegment(segments[gap], x - xs)};
    }
  }
  return WarpStatus::success();
}

// The same along a control column k with x and y exchanged.
WarpStatus completeControlColumn(PointGrid& pos, const ControlLines& rows, int k) {
  std::array<float, kMaxSplineKnots> knots{};
  std::array<float, kMaxSplineKnots> values{};
  std::array<SplineSegment, kMaxSplineSegments> segments{};
  for (int a = 0; a < rows.count; ++a) {
    knots[a] = pos[k][rows.index[a]].y;
    values[a] = pos[k][rows.index[a]].x;
  }
  const SplineFitError error = FitLocalSpline(std::span(knots.data(), rows.count),
                                              std::span(values.data(), rows.count), segments);
  if (error != SplineFitError::None) {
    return fitFailure("column", k, error);
  }
  for (int gap = 0; gap + 1 < rows.count; ++gap) {
    const int s = rows.index[gap];
    const int t = rows.index[gap + 1];
    const float ys = pos[k][s].y;
    const float yt = pos[k][t].y;
    for (int i = 1; i < t - s; ++i) {
      const float y = between(ys, yt, i, t - s);
      pos[k][s + i] = {evaluateSegment(segments[gap], y - ys), y};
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

  for (int a = 0; a < rows.count; ++a) {
    if (WarpStatus status = completeControlRow(pos, columns, rows.index[a]); !status) {
      return status;
    }
  }
  for (int a = 0; a < columns.count; ++a) {
    if (WarpStatus status = completeControlColumn(pos, rows, columns.index[a]); !status) {
      return status;
    }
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
