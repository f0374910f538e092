/*
 * Fits and evaluates a per-channel cubic displacement. fit first rejects too few points and
 * leftovers within the noise floor. It sets centre_ and scale_ from the points' bounding box and
 * solves least squares by column-pivoted QR. The result is kept only when it at least halves the
 * RMS. at and terms evaluate the polynomial with that same normalisation.
 */
#include "align/smooth_residual.h"

#include <algorithm>
#include <cmath>

#include <Eigen/QR>

namespace korvel2::align {

namespace {

// Fewer points than this per channel cannot tell a cubic curve from noise.
constexpr std::size_t kFewestPoints = 25;
// The polynomial must leave at most this share of the leftovers' RMS to be kept.
constexpr double kMostLeftAfterFit = 0.5;

double rms(const Eigen::MatrixX2d& values) {
  // An empty set counts as RMS 0 rather than dividing by zero.
  return values.rows() == 0 ? 0.0 : std::sqrt(values.squaredNorm() / values.rows());
}

}  // namespace

Eigen::Matrix<double, SmoothResidual::kTerms, 1> SmoothResidual::terms(
    const Eigen::Vector2d& output) const {
  const Eigen::Vector2d p = (output - centre_) / scale_;
  const double x = p.x();
  const double y = p.y();
  Eigen::Matrix<double, kTerms, 1> t;
  // This order fixes which coefficient row belongs to which power; fit and at both go through this
  // function, so they always agree.
  t << 1.0, x, y, x * x, x * y, y * y, x * x * x, x * x * y, x * y * y, y * y * y;
  return t;
}

Eigen::Vector2d SmoothResidual::at(const Eigen::Vector2d& output) const {
  return coefficients_.transpose() * terms(output);
}

std::optional<SmoothResidual> SmoothResidual::fit(const std::vector<Eigen::Vector2d>& outputs,
                                                  const std::vector<Eigen::Vector2d>& leftOver,
                                                  double noiseFloor) {
  const std::size_t count = outputs.size();
  if (count < kFewestPoints || leftOver.size() != count) {
    return std::nullopt;
  }
  Eigen::MatrixX2d seen(static_cast<Eigen::Index>(count), 2);
  Eigen::Vector2d low = outputs.front();
  Eigen::Vector2d high = outputs.front();
  for (std::size_t i = 0; i < count; ++i) {
    seen.row(static_cast<Eigen::Index>(i)) = leftOver[i].transpose();
    low = low.cwiseMin(outputs[i]);
    high = high.cwiseMax(outputs[i]);
  }
  const double before = rms(seen);
  // The negated comparison also refuses NaN leftovers.
  if (!(before > noiseFloor)) {
    return std::nullopt;
  }

  SmoothResidual residual;
  // Output positions to about [-1, 1], so the powers stay of one size.
  residual.centre_ = (low + high) / 2.0;
  // Half the longer side of the bounding box, with a floor of 1 so coincident points give no zero
  // divisor; outputs spanning 0..1919 by 0..1079 give centre (959.5, 539.5) and scale 959.5.
  residual.scale_ = std::max((high - low).maxCoeff() / 2.0, 1.0);
  Eigen::MatrixXd design(static_cast<Eigen::Index>(count), kTerms);
  for (std::size_t i = 0; i < count; ++i) {
    design.row(static_cast<Eigen::Index>(i)) = residual.terms(outputs[i]).transpose();
  }
  // Both displacement directions are solved at once, one coefficient column each.
  residual.coefficients_ = design.colPivHouseholderQr().solve(seen);
  if (!residual.coefficients_.allFinite()) {
    return std::nullopt;
  }
  const Eigen::MatrixX2d fitted = design * residual.coefficients_;
  if (!(rms(seen - fitted) <= kMostLeftAfterFit * before)) {
    return std::nullopt;
  }
  // Measured on the fitted polynomial at the points, not on the raw leftovers.
  residual.largest_ = fitted.rowwise().norm().maxCoeff();
  return residual;
}

}  // namespace korvel2::align
