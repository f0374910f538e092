// Evaluates the splines of a fitted batch, one per lane, at the samples u = 16 s,
// s = 0..count-1, all lanes of a sample at once, with the same result per lane as
// evaluateSpline.
//
// evaluateSpline takes, for u, the first segment j with u < knot(j + 1), else the last one.
// Sample s passes the test "u < knot(j)" exactly while s is below a(j) = ceil(knot(j) / 16)
// (a NaN knot is passed by no sample, an infinite one by none or all), so sample s uses the
// first segment j with s < a(j + 1). As s grows, that segment never moves back. The walk goes
// through the samples in order: where every lane is in the same segment j, which holds from
// the largest a(j) of the lanes (once all earlier segments are behind) to the smallest
// a(j + 1), the segment's coefficients are loaded once for the whole run of samples; only the
// few samples where the lanes are in different segments look them up lane by lane. This holds
// for knots in any order, so lines whose knots are not increasing (a folded grid) need no
// other path, and there is no segment search and no branch per sample within a run. The lanes
// of a batch are neighbouring lines, whose segments mostly change at the same samples.
#pragma once

#include <algorithm>

#include "warp/lanes.h"
#include "warp/local_spline.h"
#include "warp/warp_geometry.h"

namespace korvel2::warp {

static_assert(SplineBatch::kLanes == 8, "the walk evaluates eight lanes per sample");

// Every lane of `batch` (17 knots) evaluated at u = 16 s for s = 0..count-1, count <= 125:
// calls visit(s, u, values) in increasing s. All eight lanes are evaluated (in a fitted batch,
// those past laneCount repeat lane 0).
template <typename Visit>
void walkSplineBatch(const SplineBatch& batch, int count, Visit&& visit) {
  constexpr int kLanes = SplineBatch::kLanes;
  constexpr int kSegments = kMaxSplineSegments;
  static_assert(kMaxSplineKnots == kGridLines);

  // threshold[j][l] = a(j) of lane l, limited to 0..count. Between the limits, 16 a(j) is the
  // knot rounded up to a multiple of 16 (the knot is not negative there, and a NaN knot falls
  // to the lower limit, as no sample is below it).
  const auto highest = static_cast<float>(count * kSampleSpacing);
  int threshold[kSegments + 1][kLanes];
  for (int l = 0; l < kLanes; ++l) {
    threshold[0][l] = 0;
    threshold[kSegments][l] = count;
  }
  for (int j = 1; j < kSegments; ++j) {
    for (int l = 0; l < kLanes; ++l) {
      float knot = batch.knots[j][l];
      knot = knot > 0.0f ? knot : 0.0f;
      knot = knot < highest ? knot : highest;
      const auto below = static_cast<int>(knot * (1.0f / kSampleSpacing));
      threshold[j][l] = below + (static_cast<float>(below * kSampleSpacing) < knot ? 1 : 0);
    }
  }

  // d, d^2 and d^3 rounded to float, the sum formed in double and rounded once.
  const auto evaluate = [&visit](int s, const Floats8& start, const Doubles8& c0,
                                 const Doubles8& c1, const Doubles8& c2, const Doubles8& c3) {
    const auto u = static_cast<float>(s * kSampleSpacing);
    const Floats8 d = u - start;
    const Floats8 d2 = d * d;
    const Floats8 d3 = d2 * d;
    const Doubles8 value = c0 + c1 * __builtin_convertvector(d, Doubles8) +
                           c2 * __builtin_convertvector(d2, Doubles8) +
                           c3 * __builtin_convertvector(d3, Doubles8);
    visit(s, u, __builtin_convertvector(value, Floats8));
  };

  // A sample where the lanes are in different segments: each lane's own segment, found by
  // moving on from the one it had.
  int laneSegment[kLanes] = {};
  const auto mixedSample = [&](int s) {
    Floats8 start;
    Floats8 c0;
    Floats8 c1;
    Floats8 c2;
    Floats8 c3;
    for (int l = 0; l < kLanes; ++l) {
      int j = laneSegment[l];
      while (j + 1 < kSegments && threshold[j + 1][l] <= s) {
        ++j;
      }
      laneSegment[l] = j;
      start[l] = batch.knots[j][l];
      c0[l] = batch.c0[j][l];
      c1[l] = batch.c1[j][l];
      c2[l] = batch.c2[j][l];
      c3[l] = batch.c3[j][l];
    }
    evaluate(s, start, __builtin_convertvector(c0, Doubles8), __builtin_convertvector(c1, Doubles8),
             __builtin_convertvector(c2, Doubles8), __builtin_convertvector(c3, Doubles8));
  };

  int s = 0;
  for (int j = 0; j < kSegments; ++j) {
    // The run where every lane is in segment j.
    int runBegin = threshold[j][0];
    int runEnd = threshold[j + 1][0];
    for (int l = 1; l < kLanes; ++l) {
      runBegin = std::max(runBegin, threshold[j][l]);
      runEnd = std::min(runEnd, threshold[j + 1][l]);
    }
    for (; s < runBegin; ++s) {
      mixedSample(s);
    }
    if (s >= runEnd) {
      continue;
    }
    Floats8 start;
    Floats8 c[4];
    loadLanes(batch.knots[j], start);
    loadLanes(batch.c0[j], c[0]);
    loadLanes(batch.c1[j], c[1]);
    loadLanes(batch.c2[j], c[2]);
    loadLanes(batch.c3[j], c[3]);
    const Doubles8 c0 = __builtin_convertvector(c[0], Doubles8);
    const Doubles8 c1 = __builtin_convertvector(c[1], Doubles8);
    const Doubles8 c2 = __builtin_convertvector(c[2], Doubles8);
    const Doubles8 c3 = __builtin_convertvector(c[3], Doubles8);
    for (; s < runEnd; ++s) {
      evaluate(s, start, c0, c1, c2, c3);
    }
    std::fill(laneSegment, laneSegment + kLanes, j);
  }
  // The last run ends at count: every lane is in the last segment once past its other
  // thresholds.
}

}  // namespace korvel2::warp
