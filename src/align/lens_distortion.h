// The camera's lens as one radial term: a point u of the ideal (undistorted) picture shows at
//   u_d = c + (u - c) * (1 + k1 * r^2),  r = |u - c| / (half the picture's diagonal),
// with c the picture's centre. Positions are pixel indices, so the centre of a picture W
// pixels wide lies at x = (W - 1) / 2.
#pragma once

#include <Eigen/Core>

namespace korvel2::align {

class LensDistortion {
 public:
  LensDistortion() = default;
  LensDistortion(int width, int height, double k1);

  double k1() const { return k1_; }
  const Eigen::Vector2d& centre() const { return centre_; }
  double halfDiagonal() const { return halfDiagonal_; }

  // Where the camera shows the ideal point u.
  Eigen::Vector2d distort(const Eigen::Vector2d& u) const;
  // The ideal point the camera shows at u_d (solved by iteration; exact to 1e-9 pixels within
  // the picture for the k1 a real lens has, |k1| < 0.3).
  Eigen::Vector2d undistort(const Eigen::Vector2d& distorted) const;

 private:
  double k1_ = 0.0;
  Eigen::Vector2d centre_{0.0, 0.0};
  double halfDiagonal_ = 1.0;
};

}  // namespace korvel2::align
