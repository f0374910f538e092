// Plane-to-plane projective maps (3 x 3 matrices acting on (x, y, 1)) and their estimate from
// point pairs by the normalised direct linear transform.
#pragma once

#include <vector>

#include <Eigen/Core>

#include "warp/warp_status.h"

namespace korvel2::align {

using Homography = Eigen::Matrix3d;

// H applied to the point p: (H (p, 1)) divided by its third component.
Eigen::Vector2d applyHomography(const Homography& h, const Eigen::Vector2d& p);

// The homography taking each from[i] to to[i] in the least-squares sense of the direct linear
// transform, both point sets first moved to their centroid and scaled to a mean distance of
// sqrt(2) (without that the system is badly conditioned at pixel scale). Needs at least four
// pairs, not all on one line. Scaled so that its entry (2, 2) is 1 where that is possible.
warp::WarpResult<Homography> fitHomographyDlt(const std::vector<Eigen::Vector2d>& from,
                                              const std::vector<Eigen::Vector2d>& to);

}  // namespace korvel2::align
