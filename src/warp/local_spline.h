// Cubic splines fitted knot by knot from a small window of the usual spline equations.
//
// Instead of solving the whole tridiagonal system of a cubic spline, each knot's
// second-order coefficient is taken from the three equations around that knot only, solved
// in closed form. The box's tables were designed around this fit, so its results (not those
// of a natural spline) are what the tables must hold. Every stored intermediate is a 32-bit
// float; expressions are evaluated in double before they are stored.
#pragma once

#include <cmath>
#include <limits>
#include <span>

namespace korvel2::warp {

inline constexpr int kMaxSplineKnots = 17;
inline constexpr int kMaxSplineSegments = kMaxSplineKnots - 1;

// One cubic piece, evaluated at a distance d from its first knot: c0 + c1 d + c2 d^2 + c3 d^3.
struct SplineSegment {
  float c0 = 0.0f;
  float c1 = 0.0f;
  float c2 = 0.0f;
  float c3 = 0.0f;
};

enum class SplineFitError {
  None,
  ZeroLengthSegment,  // two neighbouring knots are equal
  ZeroDenominator,    // a knot's three-equation window has no solution
  NonFinite,          // a coefficient overflowed or is not a number
};

const char* describe(SplineFitError error);

// Up to kLanes splines with the same number of knots, fitted together. Lane l of every array
// belongs to spline l; the layout lets the compiler work on several splines per instruction
// while each lane goes through exactly the arithmetic of a single fit.
struct SplineBatch {
  static constexpr int kLanes = 8;
  template <int Rows>
  using Lanes = float[Rows][kLanes];

  int knotCount = kMaxSplineKnots;  // 2..17
  int laneCount = kLanes;           // 1..kLanes
  Lanes<kMaxSplineKnots> knots{};
  Lanes<kMaxSplineKnots> values{};
  // Coefficients of segment i of lane l: c0[i][l] .. c3[i][l].
  Lanes<kMaxSplineSegments> c0{};
  Lanes<kMaxSplineSegments> c1{};
  Lanes<kMaxSplineSegments> c2{};
  Lanes<kMaxSplineSegments> c3{};

  SplineSegment segment(int i, int lane) const {
    return {c0[i][lane], c1[i][lane], c2[i][lane], c3[i][lane]};
  }
};

struct SplineBatchError {
  SplineFitError error = SplineFitError::None;
  int lane = -1;  // the first lane that failed
};

// Fits every lane of the batch. On an error the coefficients are not usable.
[[nodiscard]] SplineBatchError fitLocalSplines(SplineBatch& batch);

// Fits knots.size() - 1 segments (2..17 knots, knots normally increasing) into `segments`,
// which must hold at least that many. After an error the segments are not usable.
[[nodiscard]] SplineFitError FitLocalSpline(std::span<const float> knots,
                                            std::span<const float> values,
                                            std::span<SplineSegment> segments);

// Value of one segment at distance d from its first knot; d^2 and d^3 are rounded to float
// before use.
inline float evaluateSegment(const SplineSegment& segment, float d) {
  const float d2 = d * d;
  const float d3 = d2 * d;
  return static_cast<float>(static_cast<double>(segment.c0) + static_cast<double>(segment.c1) * d +
                            static_cast<double>(segment.c2) * d2 +
                            static_cast<double>(segment.c3) * d3);
}

// Value of a fitted spline at u: the first segment i with u < knot i + 1, or the last
// segment when there is none, so values outside the knots are extrapolated.
float evaluateSpline(std::span<const float> knots, std::span<const SplineSegment> segments,
                     float u);

inline bool isFiniteFloat(float value) {
  return std::fabs(value) <= std::numeric_limits<float>::max();
}

}  // namespace korvel2::warp
