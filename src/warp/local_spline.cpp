#include "warp/local_spline.h"

#include <cassert>

namespace korvel2::warp {

namespace {

constexpr int kLanes = SplineBatch::kLanes;

// Per-lane work rows, indexed from -1 (stored at 0) to allow the repeated end rows.
template <int Rows>
using Work = float[Rows][kLanes];

}  // namespace

const char* describe(SplineFitError error) {
  switch (error) {
    case SplineFitError::None:
      return "no error";
    case SplineFitError::ZeroLengthSegment:
      return "two neighbouring knots coincide (division by zero)";
    case SplineFitError::ZeroDenominator:
      return "a knot's equations have no solution (division by zero)";
    case SplineFitError::NonFinite:
      return "a coefficient is not finite";
  }
  return "unknown error";
}

SplineBatchError fitLocalSplines(SplineBatch& batch) {
  const int n = batch.knotCount;
  assert(n >= 2 && n <= kMaxSplineKnots);
  assert(batch.laneCount >= 1 && batch.laneCount <= kLanes);

  // Unused lanes repeat lane 0 so that they compute nothing unusual.
  for (int i = 0; i < n; ++i) {
    for (int l = batch.laneCount; l < kLanes; ++l) {
      batch.knots[i][l] = batch.knots[i][0];
      batch.values[i][l] = batch.values[i][0];
    }
  }
  const auto& t = batch.knots;
  const auto& v = batch.values;

  // Nothing is checked on the way, which keeps the loops simple enough to run several lanes
  // per instruction: a division by zero or an overflow anywhere leaves some coefficient of its
  // lane infinite or not a number, which the end detects; only then is the cause looked for.

  // Segment lengths h and slopes m for i = -1..n-1, stored at i + 1; the ends repeat their
  // neighbour.
  Work<kMaxSplineKnots + 1> h;
  Work<kMaxSplineKnots + 1> m;
  for (int i = 0; i + 1 < n; ++i) {
    for (int l = 0; l < kLanes; ++l) {
      h[i + 1][l] = t[i + 1][l] - t[i][l];  // one rounding, as from double
      m[i + 1][l] = static_cast<float>((static_cast<double>(v[i + 1][l]) - v[i][l]) / h[i + 1][l]);
    }
  }
  for (int l = 0; l < kLanes; ++l) {
    h[0][l] = h[1][l];
    m[0][l] = m[1][l];
    h[n][l] = h[n - 1][l];
    m[n][l] = m[n - 1][l];
  }

  // The spline system's diagonals and right-hand side for i = -1..n, stored at i + 1; rows
  // -1 and n repeat rows 0 and n-1. At the ends diag = 4 h, up = low = h and rhs = 0.
  Work<kMaxSplineKnots + 2> diag;
  Work<kMaxSplineKnots + 2> up;
  Work<kMaxSplineKnots + 2> low;
  Work<kMaxSplineKnots + 2> rhs;
  for (int i = 0; i < n; ++i) {
    for (int l = 0; l < kLanes; ++l) {
      diag[i + 1][l] = 2.0f * (h[i][l] + h[i + 1][l]);  // doubling is exact: one rounding
      up[i + 1][l] = h[i + 1][l];
      low[i + 1][l] = h[i][l];
      rhs[i + 1][l] = static_cast<float>(3.0 * (static_cast<double>(m[i + 1][l]) - m[i][l]));
    }
  }
  for (int l = 0; l < kLanes; ++l) {
    diag[0][l] = diag[1][l];
    up[0][l] = up[1][l];
    low[0][l] = low[1][l];
    rhs[0][l] = rhs[1][l];
    diag[n + 1][l] = diag[n][l];
    up[n + 1][l] = up[n][l];
    low[n + 1][l] = low[n][l];
    rhs[n + 1][l] = rhs[n][l];
  }

  // Second-order coefficient of each knot from equations i-1, i, i+1 by Cramer's rule; no
  // other solve follows.
  const auto denominator = [&](int i, int l) {
    const double dPrev = diag[i][l];
    const double dNext = diag[i + 2][l];
    return dPrev * diag[i + 1][l] * dNext - dNext * up[i][l] * low[i + 1][l] -
           dPrev * up[i + 1][l] * low[i + 2][l];
  };
  Work<kMaxSplineKnots> q;
  for (int i = 0; i < n; ++i) {
    for (int l = 0; l < kLanes; ++l) {
      const double dPrev = diag[i][l];
      const double dNext = diag[i + 2][l];
      const double numerator = dPrev * dNext * rhs[i + 1][l] - dNext * low[i + 1][l] * rhs[i][l] -
                               dPrev * up[i + 1][l] * rhs[i + 2][l];
      q[i][l] = static_cast<float>(numerator / denominator(i, l));
    }
  }

  // 0 for a finite value, NaN for an infinite one or NaN, summed per lane.
  float notFinite[kLanes] = {};
  for (int i = 0; i + 1 < n; ++i) {
    for (int l = 0; l < kLanes; ++l) {
      const double length = h[i + 1][l];
      const float c2 = q[i][l];
      const auto c3 = static_cast<float>((static_cast<double>(q[i + 1][l]) - c2) / (3.0 * length));
      const auto c1 = static_cast<float>(m[i + 1][l] - (c3 * length + c2) * length);
      batch.c0[i][l] = v[i][l];
      batch.c1[i][l] = c1;
      batch.c2[i][l] = c2;
      batch.c3[i][l] = c3;
      notFinite[l] += (v[i][l] - v[i][l]) + (c1 - c1) + (c2 - c2) + (c3 - c3);
    }
  }

  for (int l = 0; l < batch.laneCount; ++l) {
    if (notFinite[l] == 0.0f) {
      continue;
    }
    for (int i = 0; i + 1 < n; ++i) {
      if (h[i + 1][l] == 0.0f) {
        return {SplineFitError::ZeroLengthSegment, l};
      }
    }
    for (int i = 0; i < n; ++i) {
      if (denominator(i, l) == 0.0) {
        return {SplineFitError::ZeroDenominator, l};
      }
    }
    return {SplineFitError::NonFinite, l};
  }
  return {};
}

SplineFitError FitLocalSpline(std::span<const float> knots, std::span<const float> values,
                              std::span<SplineSegment> segments) {
  const int n = static_cast<int>(knots.size());
  assert(values.size() == knots.size());
  assert(static_cast<int>(segments.size()) >= n - 1);
  SplineBatch batch;
  batch.knotCount = n;
  batch.laneCount = 1;
  for (int i = 0; i < n; ++i) {
    batch.knots[i][0] = knots[i];
    batch.values[i][0] = values[i];
  }
  const SplineBatchError result = fitLocalSplines(batch);
  if (result.error != SplineFitError::None) {
    return result.error;
  }
  for (int i = 0; i + 1 < n; ++i) {
    segments[i] = batch.segment(i, 0);
  }
  return SplineFitError::None;
}

float evaluateSpline(std::span<const float> knots, std::span<const SplineSegment> segments,
                     float u) {
  const int last = static_cast<int>(knots.size()) - 2;
  int segment = 0;
  while (segment < last && !(u < knots[segment + 1])) {
    ++segment;
  }
  return evaluateSegment(segments[segment], u - knots[segment]);
}

}  // namespace korvel2::warp
