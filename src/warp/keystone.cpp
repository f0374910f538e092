/*
 * Sends each grid point through the projective map that takes the unit square to the four warp
 * corners, each taken relative to corner 0 and scaled by the output size, then rounds the result
 * to whole pixels. Each intermediate is evaluated in double and stored as a 32-bit float. The
 * first failing grid point returns at once, so FinalGrid keeps the points already written.
 */
#include "warp/keystone.h"

#include <cmath>
#include <string>

namespace korvel2::warp {

namespace {

// Each named intermediate passes through here, so each stored value carries exactly one float
// rounding.
float stored(double value) {
  return static_cast<float>(value);
}

// Nearest whole pixel of a stored position: 0.5 added, then truncated toward zero. The
// position is a 32-bit float first, like every stored value of the build; rounding the wider
// intermediate instead would send a point at exactly k + 0.5 (a hair below it in double) to k.
float roundedPixel(float value) {
  return std::trunc(value + 0.5f);
}

}  // namespace

WarpStatus ApplyKeystone(const ChannelWarp& channel, PointGrid& FinalGrid) {
  const double w = channel.OutputWidth;
  const double h = channel.OutputHeight;
  // This is checked before any division, because a zero width or height would make the relative
  // displacements and u, v infinite or NaN.
  if (w == 0.0 || h == 0.0) {
    return WarpStatus::failure("warp tables not built: the output size is zero (division by zero)");
  }
  const GridPoint& p0 = channel.WarpCornerPos[0];
  const GridPoint& p1 = channel.WarpCornerPos[1];
  const GridPoint& p2 = channel.WarpCornerPos[2];
  const GridPoint& p3 = channel.WarpCornerPos[3];

  // Corner displacements from the top-left corner, relative to the frame size.
  const float a1 = stored((static_cast<double>(p1.x) - p0.x) / w);
  const float b1 = stored((static_cast<double>(p1.y) - p0.y) / h);
  const float a2 = stored((static_cast<double>(p2.x) - p0.x) / w);
  const float b2 = stored((static_cast<double>(p2.y) - p0.y) / h);
  const float a3 = stored((static_cast<double>(p3.x) - p0.x) / w);
  const float b3 = stored((static_cast<double>(p3.y) - p0.y) / h);

  // These are the cross products of displacements (1,2), (1,3) and (2,3). From them the
  // coefficients below send (u, v) = (0,0), (1,0), (0,1) and (1,1) to corners 0, 1, 2 and 3.
  const float e0 = stored(static_cast<double>(a1) * b2 - static_cast<double>(a2) * b1);
  const float e1 = stored(static_cast<double>(a1) * b3 - static_cast<double>(a3) * b1);
  const float e2 = stored(static_cast<double>(a2) * b3 - static_cast<double>(a3) * b2);

  // With the corners at the frame corners, a1 = b2 = a3 = b3 = 1, so e0 = e1 = 1 and e2 = -1. That
  // gives gu = gv = 0, g0 = -1, xu = yv = -1 and xv = yu = 0, so x = u w + p0.x, which is the
  // identity.
  const float gu = stored(static_cast<double>(e1) - e0);
  const float gv = stored(-static_cast<double>(e2) - e0);
  const float g0 = stored(static_cast<double>(e2) + e0 - e1);
  const float xu = stored(static_cast<double>(a1) * e2);
  const float xv = stored(-static_cast<double>(e1) * a2);
  const float yu = stored(static_cast<double>(b1) * e2);
  const float yv = stored(-static_cast<double>(e1) * b2);

  for (int k = 0; k < kGridLines; ++k) {
    for (int j = 0; j < kGridLines; ++j) {
      const GridPoint& point = channel.GridPos[k][j];
      const float u = stored(point.x / w);
      const float v = stored(point.y / h);
      const float den = stored(static_cast<double>(gu) * u + static_cast<double>(gv) * v + g0);
      // At corners 1, 2 and 3, den equals e2, -e1 and -e0. Only an exact zero is caught here.
      if (den == 0.0f) {
        return WarpStatus::failure(
            "warp tables not built: the corner positions are degenerate (division by zero at "
            "grid point " +
            std::to_string(k) + ", " + std::to_string(j) + ")");
      }
      const float x =
          stored((static_cast<double>(xu) * u + static_cast<double>(xv) * v) / den * w + p0.x);
      const float y =
          stored((static_cast<double>(yu) * u + static_cast<double>(yv) * v) / den * h + p0.y);
      const GridPoint rounded{roundedPixel(x), roundedPixel(y)};
      // An infinite or NaN coordinate stays non-finite through trunc, so checking after rounding
      // still catches it.
      if (!std::isfinite(rounded.x) || !std::isfinite(rounded.y)) {
        return WarpStatus::failure("warp tables not built: the corner transform of grid point " +
                                   std::to_string(k) + ", " + std::to_string(j) + " is not finite");
      }
      FinalGrid[k][j] = rounded;
    }
  }
  return WarpStatus::success();
}

}  // namespace korvel2::warp
