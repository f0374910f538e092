// The batch walk finds each sample's segment from the knots rounded to the sample grid and
// evaluates neighbouring lines together; it must agree bit for bit with evaluateSpline's
// search, whatever the knots (out of order, on the sample grid, outside it, not finite) and
// however much the lanes of a batch disagree.
#include "warp/batch_walk.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace korvel2::warp {
namespace {

using Knots = std::array<float, kGridLines>;

// Knot patterns, each given a random variation.
Knots knotPattern(int pattern, std::mt19937& random) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  std::uniform_real_distribution<float> jitter(-50.0f, 50.0f);
  std::uniform_int_distribution<int> sample(-8, 140);
  Knots k;
  for (int i = 0; i < kGridLines; ++i) {
    switch (pattern) {
      case 0:  // increasing, irregularly spaced
        k[i] = 120.0f * i + jitter(random);
        break;
      case 1:  // on samples, some equal, some beyond either end
        k[i] = 16.0f * sample(random);
        break;
      case 2:  // folded: decreasing stretches
        k[i] = 130.0f * (i % 5 < 3 ? i : i - 3) + jitter(random) / 2;
        break;
      case 3:  // crowded between two samples, one tiny
        k[i] = i == 1 ? 1e-40f : 500.0f + 0.5f * i;
        break;
      case 4:  // far outside the samples
        k[i] = (random() % 2 ? -1e30f : 1e30f) + 1e25f * i;
        break;
      default:  // not finite in places
        k[i] = i == 3 || i == 14 ? kNaN : i == 7 ? kInf : i == 11 ? -kInf : 100.0f * i;
        break;
    }
  }
  return k;
}
constexpr int kPatterns = 6;

TEST(BatchWalk, AgreesWithTheSegmentSearchForAnyKnots) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (int round = 0; round < 300; ++round) {
    SplineBatch batch;
    const int count = static_cast<int>(random() % kTableRows) + 1;
    const Knots shared = knotPattern(round % kPatterns, random);
    for (int lane = 0; lane < SplineBatch::kLanes; ++lane) {
      // Neighbouring lines, slightly apart; every third batch mixes unrelated lines.
      const Knots knots = round % 3 == 0 ? knotPattern(lane % kPatterns, random) : shared;
      for (int i = 0; i < kGridLines; ++i) {
        batch.knots[i][lane] = knots[i] + (round % 3 == 1 ? unit(random) * 6 : 0.0f);
      }
      for (int i = 0; i + 1 < kGridLines; ++i) {
        batch.c0[i][lane] = unit(random) * 100;
        batch.c1[i][lane] = unit(random);
        batch.c2[i][lane] = unit(random) * 1e-3f;
        batch.c3[i][lane] = unit(random) * 1e-6f;
      }
    }

    int visited = 0;
    walkSplineBatch(batch, count, [&](int s, float u, const Floats8& values) {
      ASSERT_EQ(s, visited++);
      ASSERT_EQ(u, static_cast<float>(16 * s));
      for (int lane = 0; lane < SplineBatch::kLanes; ++lane) {
        Knots knots;
        std::array<SplineSegment, kGridLines - 1> segments;
        for (int i = 0; i < kGridLines; ++i) {
          knots[i] = batch.knots[i][lane];
        }
        for (int i = 0; i + 1 < kGridLines; ++i) {
          segments[i] = batch.segment(i, lane);
        }
        const float expected = evaluateSpline(knots, segments, u);
        const float value = values[lane];
        ASSERT_TRUE(std::memcmp(&value, &expected, sizeof value) == 0 ||
                    (std::isnan(value) && std::isnan(expected)))
            << "round " << round << " lane " << lane << " sample " << s << ": " << value
            << " instead of " << expected;
      }
    });
    ASSERT_EQ(visited, count) << "round " << round;
  }
}

}  // namespace
}  // namespace korvel2::warp
