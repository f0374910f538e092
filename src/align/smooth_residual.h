// What a homography cannot say about a screen that is not flat (a curved or sagging one): a
// smooth displacement in the camera's undistorted picture, added to the homography's place of
// each output pixel. A cubic polynomial in the channel's output position, fitted by least
// squares to what the homography and lens leave over at the sighted points, and kept only when
// those leftovers are larger than detection noise and the polynomial explains most of them.
#pragma once

#include <optional>
#include <vector>

#include <Eigen/Core>

namespace korvel2::align {

class SmoothResidual {
 public:
  // The ten terms x^i y^j, i + j <= 3, for each of the two directions.
  static constexpr int kTerms = 10;

  // The displacement at `output`, in undistorted camera pixels.
  Eigen::Vector2d at(const Eigen::Vector2d& output) const;
  // The largest displacement at the points it was fitted to.
  double largest() const { return largest_; }

  // Fits the displacements `leftOver[i]` seen at output positions `outputs[i]` of one channel;
  // nothing when there are too few points to tell a curve from noise, when the leftovers are
  // within `noiseFloor` camera pixels (RMS), or when the polynomial does not halve their RMS.
  static std::optional<SmoothResidual> fit(const std::vector<Eigen::Vector2d>& outputs,
                                           const std::vector<Eigen::Vector2d>& leftOver,
                                           double noiseFloor);

 private:
  Eigen::Matrix<double, kTerms, 1> terms(const Eigen::Vector2d& output) const;

  Eigen::Vector2d centre_ = Eigen::Vector2d::Zero();
  double scale_ = 1.0;  // output pixels per unit of the polynomial's variables
  Eigen::Matrix<double, kTerms, 2> coefficients_ = Eigen::Matrix<double, kTerms, 2>::Zero();
  double largest_ = 0.0;
};

}  // namespace korvel2::align
