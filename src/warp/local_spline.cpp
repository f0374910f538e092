#include "warp/local_spline.h"

#include <array>
#include <cassert>
#include <cmath>

namespace korvel2::warp {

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

SplineFitError FitLocalSpline(std::span<const float> knots, std::span<const float> values,
                              std::span<SplineSegment> segments) {
  const int n = static_cast<int>(knots.size());
  assert(n >= 2 && n <= kMaxSplineKnots);
  assert(values.size() == knots.size());
  assert(static_cast<int>(segments.size()) >= n - 1);

  // Segment lengths h and slopes m for i = -1..n-1, stored at i + 1; the ends repeat their
  // neighbour.
  std::array<float, kMaxSplineKnots + 1> h{};
  std::array<float, kMaxSplineKnots + 1> m{};
  for (int i = 0; i + 1 < n; ++i) {
    h[i + 1] = static_cast<float>(static_cast<double>(knots[i + 1]) - knots[i]);
    if (h[i + 1] == 0.0f) {
      return SplineFitError::ZeroLengthSegment;
    }
    m[i + 1] = static_cast<float>((static_cast<double>(values[i + 1]) - values[i]) / h[i + 1]);
  }
  h[0] = h[1];
  m[0] = m[1];
  h[n] = h[n - 1];
  m[n] = m[n - 1];

  // The spline system's diagonals and right-hand side for i = -1..n, stored at i + 1; rows
  // -1 and n repeat rows 0 and n-1.
  std::array<float, kMaxSplineKnots + 2> diag{};
  std::array<float, kMaxSplineKnots + 2> up{};
  std::array<float, kMaxSplineKnots + 2> low{};
  std::array<float, kMaxSplineKnots + 2> rhs{};
  for (int i = 0; i < n; ++i) {
    const double before = h[i];     // h(i - 1)
    const double after = h[i + 1];  // h(i)
    diag[i + 1] = static_cast<float>(2.0 * (before + after));
    up[i + 1] = h[i + 1];
    low[i + 1] = h[i];
    rhs[i + 1] = static_cast<float>(3.0 * (static_cast<double>(m[i + 1]) - m[i]));
  }
  for (auto* row : {&diag, &up, &low, &rhs}) {
    (*row)[0] = (*row)[1];
    (*row)[n + 1] = (*row)[n];
  }

  // Second-order coefficient of each knot from equations i-1, i, i+1 by Cramer's rule.
  std::array<float, kMaxSplineKnots> q{};
  for (int i = 0; i < n; ++i) {
    const double dPrev = diag[i];
    const double dMid = diag[i + 1];
    const double dNext = diag[i + 2];
    const double numerator =
        dPrev * dNext * rhs[i + 1] - dNext * low[i + 1] * rhs[i] - dPrev * up[i + 1] * rhs[i + 2];
    const double denominator =
        dPrev * dMid * dNext - dNext * up[i] * low[i + 1] - dPrev * up[i + 1] * low[i + 2];
    if (denominator == 0.0) {
      return SplineFitError::ZeroDenominator;
    }
    q[i] = static_cast<float>(numerator / denominator);
  }

  for (int i = 0; i + 1 < n; ++i) {
    const double length = h[i + 1];
    SplineSegment& segment = segments[i];
    segment.c0 = values[i];
    segment.c2 = q[i];
    segment.c3 = static_cast<float>((static_cast<double>(q[i + 1]) - q[i]) / (3.0 * length));
    segment.c1 = static_cast<float>(m[i + 1] - (segment.c3 * length + segment.c2) * length);
    if (!std::isfinite(segment.c0) || !std::isfinite(segment.c1) || !std::isfinite(segment.c2) ||
        !std::isfinite(segment.c3)) {
      return SplineFitError::NonFinite;
    }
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
