// Cubic splines fitted knot by knot from a small window of the usual spline equations.
//
// Instead of solving the whole tridiagonal system of a cubic spline, each knot's
// second-order coefficient is taken from the three equations around that knot only, solved
// in closed form. The box's tables were designed around this fit, so its results (not those
// of a natural spline) are what the tables must hold. Every stored intermediate is a 32-bit
// float; expressions are evaluated in double before they are stored.
#pragma once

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

// Evaluates one spline at a non-decreasing series of abscissae. The segment the search
// picks never moves back as u grows, so the search resumes where it stopped; the results are
// those of evaluateSpline.
class SplineWalker {
 public:
  SplineWalker() = default;
  SplineWalker(const float* knots, const SplineSegment* segments, int segmentCount)
      : knots_(knots), segments_(segments), lastSegment_(segmentCount - 1) {}

  float operator()(float u) {
    while (segment_ < lastSegment_ && !(u < knots_[segment_ + 1])) {
      ++segment_;
    }
    return evaluateSegment(segments_[segment_], u - knots_[segment_]);
  }

 private:
  const float* knots_ = nullptr;
  const SplineSegment* segments_ = nullptr;
  int lastSegment_ = 0;
  int segment_ = 0;
};

}  // namespace korvel2::warp
