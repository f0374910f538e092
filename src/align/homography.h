// Plane-to-plane projective maps (3 x 3 matrices acting on (x, y, 1)) and their estimate from
// point pairs by the normalised direct linear transform.
#pragma once

#include <optional>
#include <vector>

#include <Eigen/Core>

#include "warp/warp_status.h"

namespace korvel2::align {

using Homography = Eigen::Matrix3d;

// H applied to the point p: (H (p, 1)) divided by its third component.
Eigen::Vector2d applyHomography(const Homography& h, const Eigen::Vector2d& p);

// H applied to p when p lands in front of the camera: none when the third component of H (p, 1)
// is not above 0 (the point maps to infinity or behind it). Meaningful for an H scaled so that
// the points it is used for have a positive weight.
std::optional<Eigen::Vector2d> applyHomographyInFront(const Homography& h,
                                                      const Eigen::Vector2d& p);

// The inverse of H; none when H is singular (it maps the plane onto a line or a point), judged
// relative to the size of its entries so that the scale of H does not matter.
std::optional<Homography> invertHomography(const Homography& h);

// The homography taking each from[i] to to[i] in the least-squares sense of the direct linear
// transform, both point sets first moved to their centroid and scaled to a mean distance of
// sqrt(2) (without that the system is badly conditioned at pixel scale). Needs at least four
// pairs, not all on one line. Scaled so that its entry (2, 2) is 1 where that is possible.
warp::WarpResult<Homography> fitHomographyDlt(const std::vector<Eigen::Vector2d>& from,
                                              const std::vector<Eigen::Vector2d>& to);

}  // namespace korvel2::align
