/*
 * Checks FitLocalSpline, which fits one cubic per interval between knots, together with
 * evaluateSpline and the batched fitLocalSplines: exact coefficients for three knots, exact
 * reproduction of a constant, refusal of equal knots and of coefficients beyond the float range,
 * and batch lanes identical bit for bit to single fits.
 */
#include "warp/local_spline.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>

namespace korvel2::warp {
namespace {

TEST(LocalSpline, FitsEachKnotFromItsOwnWindow) {
  const std::array<float, 3> knots = {0, 120, 240};
  const std::array<float, 3> values = {0, 12, 0};
  std::array<SplineSegment, 2> segments;
  // Coefficients are powers of the distance from the segment's first knot: at 60, 0.128571·60 +
  // 0.000357143·3600 − 0.00000496032·216000 ≈ 7.714 + 1.286 − 1.071 = 7.929.
  ASSERT_EQ(FitLocalSpline(knots, values, segments), SplineFitError::None);

  EXPECT_FLOAT_EQ(segments[0].c0, 0.0f);
  EXPECT_NEAR(segments[0].c1, 0.128571f, 1e-6);
  EXPECT_NEAR(segments[0].c2, 0.000357143f, 1e-9);
  EXPECT_NEAR(segments[0].c3, -0.00000496032f, 1e-11);
  // Values symmetric about 120 give a zero slope at the middle knot and a mirrored second segment
  // whose c3 has the opposite sign.
  EXPECT_FLOAT_EQ(segments[1].c0, 12.0f);
  EXPECT_NEAR(segments[1].c1, 0.0f, 1e-6);
  EXPECT_NEAR(segments[1].c2, -0.00142857f, 1e-8);
  EXPECT_NEAR(segments[1].c3, 0.00000496032f, 1e-11);

  // A natural cubic spline through the same points would give 8.25 at 60.
  EXPECT_NEAR(evaluateSpline(knots, segments, 60), 7.92857f, 1e-4);
  EXPECT_NEAR(evaluateSpline(knots, segments, 180), 7.92857f, 1e-4);
  // Outside the knots the end segments extrapolate.
  EXPECT_NEAR(evaluateSpline(knots, segments, -30), -3.40179f, 1e-4);
  EXPECT_NEAR(evaluateSpline(knots, segments, 270), -3.40179f, 1e-4);
}

TEST(LocalSpline, ReproducesAStraightLineExactly) {
  // A constant must come back exactly, not just nearly, at uneven spacings of 67 and 68 and beyond
  // both ends.
  const std::array<float, 5> knots = {0, 67, 135, 202, 270};
  const std::array<float, 5> values = {5, 5, 5, 5, 5};
  std::array<SplineSegment, 4> segments;
  ASSERT_EQ(FitLocalSpline(knots, values, segments), SplineFitError::None);
  for (float u : {-40.0f, 0.0f, 100.0f, 269.0f, 400.0f}) {
    EXPECT_EQ(evaluateSpline(knots, segments, u), 5.0f) << u;
  }
}

TEST(LocalSpline, RefusesEqualNeighbouringKnots) {
  const std::array<float, 4> knots = {0, 120, 120, 240};
  const std::array<float, 4> values = {0, 1, 2, 3};
  std::array<SplineSegment, 3> segments;
  // The repeated knot 120 leaves a segment of length zero.
  EXPECT_EQ(FitLocalSpline(knots, values, segments), SplineFitError::ZeroLengthSegment);
}

TEST(LocalSpline, RefusesCoefficientsThatAreNotFinite) {
  // A knot spacing of 1e-30 with values near the float maximum drives the coefficients past the
  // float range.
  const std::array<float, 3> knots = {0, 1e-30f, 1};
  const std::array<float, 3> values = {0, 3e38f, -3e38f};
  std::array<SplineSegment, 2> segments;
  EXPECT_EQ(FitLocalSpline(knots, values, segments), SplineFitError::NonFinite);
}

// Splines fitted together in one batch are fitted exactly as one at a time.
TEST(LocalSpline, BatchLanesMatchSingleFits) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> jitter(-30.0f, 30.0f);
  SplineBatch batch;
  // Only 9 knots and 5 lanes of the batch are used.
  batch.knotCount = 9;
  batch.laneCount = 5;
  for (int lane = 0; lane < 5; ++lane) {
    for (int i = 0; i < 9; ++i) {
      batch.knots[i][lane] = static_cast<float>(i * 240) + jitter(random);
      batch.values[i][lane] = jitter(random);
    }
  }
  // Lane 3 fails and the error names it, yet lanes 0, 1, 2 and 4 must still match their single
  // fits.
  batch.knots[4][3] = batch.knots[3][3];  // lane 3 cannot be fitted
  const SplineBatchError result = fitLocalSplines(batch);
  EXPECT_EQ(result.error, SplineFitError::ZeroLengthSegment);
  EXPECT_EQ(result.lane, 3);
  for (int lane : {0, 1, 2, 4}) {
    std::array<float, 9> knots;
    std::array<float, 9> values;
    for (int i = 0; i < 9; ++i) {
      knots[i] = batch.knots[i][lane];
      values[i] = batch.values[i][lane];
    }
    std::array<SplineSegment, 8> single;
    ASSERT_EQ(FitLocalSpline(knots, values, single), SplineFitError::None);
    for (int i = 0; i < 8; ++i) {
      const SplineSegment together = batch.segment(i, lane);
      // memcmp compares bit patterns, so even a last-bit rounding difference or a differently
      // signed zero fails.
      EXPECT_EQ(std::memcmp(&together, &single[i], sizeof together), 0) << lane << " " << i;
    }
  }
}

}  // namespace
}  // namespace korvel2::warp
