// Evaluates a fitted 17-knot spline at every sample u = 16 i of a range of sample indices,
// with the same result as evaluateSpline at each sample but segment by segment: each segment
// is evaluated at a block of consecutive samples with its coefficients held for all of them,
// so there is no segment search, no per-sample look-up of coefficients and no branch per
// sample.
//
// evaluateSpline takes, for u, the first segment i with u < knot(i + 1), else the last one.
// Sample i passes the test "u < knot(j)" exactly while i is below the threshold
// a(j) = ceil(knot(j) / 16) (a NaN knot is passed by no sample, an infinite one by none or
// all). Sample i therefore uses the first segment j with i < a(j + 1): the last j whose
// running maximum b(j) = max(a(1) .. a(j)) is at most i (b(0) being the first sample). This
// holds for knots in any order, so lines whose knots are not increasing (a folded grid) need
// no other path. Segment j thus owns the samples b(j) .. b(j + 1) - 1, possibly none.
#pragma once

#include "warp/lanes.h"
#include "warp/local_spline.h"
#include "warp/warp_geometry.h"

namespace korvel2::warp {

// Samples evaluated together; a segment that owns more samples takes more blocks.
inline constexpr int kWalkBlock = 8;
// The most samples along one line: a table row has 78 values, a table value 125 rows.
inline constexpr int kMaxLineSamples = kTableRows;
// A line's samples plus the lanes of a block that starts just past its last sample.
inline constexpr int kPaddedLineSamples = kMaxLineSamples + kWalkBlock;

// `spline` provides knot(i) for i = 0..16 and segment(i) for i = 0..15 (a fitted spline of 17
// knots); 0 <= begin <= end <= kMaxLineSamples. Goes through the segments in order and calls
// visit(block, u, values, owned) for blocks of kWalkBlock samples, block .. block + 7, with
// their positions u = 16 (block + lane) and the segment's values there. Lanes below `owned`
// are the samples the segment owns, each sample from begin to end is owned by exactly one
// visited lane, and visiting a block again overwrites what the earlier visits of a sample
// gave: a visitor that stores every lane at `block` leaves the spline's value at every sample,
// and writes up to kWalkBlock - 1 entries past end.
template <typename Spline, typename Visit>
void walkSpline(const Spline& spline, int begin, int end, Visit&& visit) {
  if (begin >= end) {
    return;
  }
  constexpr int kSegments = kGridLines - 1;

  // owned[j] = b(j), limited to begin..end: samples before begin are not asked for, and those
  // from end on are of no use. Between the limits, 16 a(j) is the knot rounded up to a
  // multiple of 16 (the knot is not negative there, and a NaN knot falls to the lower limit,
  // as no sample is below it).
  const auto lowest = static_cast<float>(begin * kSampleSpacing);
  const auto highest = static_cast<float>(end * kSampleSpacing);
  int owned[kSegments + 1];
  owned[0] = begin;
  owned[kSegments] = end;
  for (int j = 1; j < kSegments; ++j) {
    float knot = spline.knot(j);
    knot = knot > lowest ? knot : lowest;
    knot = knot < highest ? knot : highest;
    const auto below = static_cast<int>(knot * (1.0f / kSampleSpacing));
    const int a = below + (static_cast<float>(below * kSampleSpacing) < knot ? 1 : 0);
    owned[j] = a > owned[j - 1] ? a : owned[j - 1];
  }

  const Floats8 laneOffsets = {0, 16, 32, 48, 64, 80, 96, 112};
  for (int j = 0; j < kSegments; ++j) {
    const SplineSegment segment = spline.segment(j);
    const double c0 = segment.c0;
    const double c1 = segment.c1;
    const double c2 = segment.c2;
    const double c3 = segment.c3;
    const float start = spline.knot(j);
    const int ownedEnd = owned[j + 1];
    int block = owned[j];
    do {
      const Floats8 u = static_cast<float>(block * kSampleSpacing) + laneOffsets;
      // d, d^2 and d^3 rounded to float, the sum formed in double and rounded once.
      const Floats8 d = u - start;
      const Floats8 d2 = d * d;
      const Floats8 d3 = d2 * d;
      const Doubles8 value = c0 + c1 * __builtin_convertvector(d, Doubles8) +
                             c2 * __builtin_convertvector(d2, Doubles8) +
                             c3 * __builtin_convertvector(d3, Doubles8);
      visit(block, u, __builtin_convertvector(value, Floats8), ownedEnd - block);
      block += kWalkBlock;
    } while (block < ownedEnd);
  }
}

// The spline's value at u = 16 i into values[i] for i = begin..end-1; `values` must hold
// kPaddedLineSamples, the entries past end receive values of no use.
template <typename Spline>
void walkSpline(const Spline& spline, int begin, int end, float* values) {
  walkSpline(spline, begin, end, [values](int block, const Floats8&, const Floats8& value, int) {
    storeLanes(value, values + block);
  });
}

}  // namespace korvel2::warp
