#include "align/lens_distortion.h"

#include <cmath>

namespace korvel2::align {

LensDistortion::LensDistortion(int width, int height, double k1)
    : k1_(k1),
      centre_((width - 1) / 2.0, (height - 1) / 2.0),
      halfDiagonal_(std::hypot(width, height) / 2.0) {}

Eigen::Vector2d LensDistortion::distort(const Eigen::Vector2d& u) const {
  const Eigen::Vector2d d = (u - centre_) / halfDiagonal_;
  return centre_ + (u - centre_) * (1.0 + k1_ * d.squaredNorm());
}

Eigen::Vector2d LensDistortion::undistort(const Eigen::Vector2d& distorted) const {
  // Newton on the radius: the distortion only scales the distance from the centre, so find
  // s with s * (1 + k1 * s^2) = s_d (all in units of the half diagonal).
  const Eigen::Vector2d offset = (distorted - centre_) / halfDiagonal_;
  const double sd = offset.norm();
  if (sd == 0.0 || k1_ == 0.0) {
    return distorted;
  }
  double s = sd;
  for (int i = 0; i < 50; ++i) {
    const double f = s * (1.0 + k1_ * s * s) - sd;
    const double slope = 1.0 + 3.0 * k1_ * s * s;
    if (slope <= 0.0) {
      break;  // beyond the fold of a strongly negative k1: keep the last estimate
    }
    const double step = f / slope;
    s -= step;
    if (std::abs(step) < 1e-14) {
      break;
    }
  }
  return centre_ + offset * (s / sd) * halfDiagonal_;
}

}  // namespace korvel2::align
