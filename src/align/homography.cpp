/*
 * Applies, inverts and fits 3 x 3 projective maps. The fit moves both point sets into a normalised
 * frame with normalisingTransform, builds two linear equations per pair, and takes the SVD null
 * vector as the map. It then undoes the normalisation and rescales the result. applyHomography
 * serves both callers and the fit itself, which uses it to move points into the normalised frames.
 */
#include "align/homography.h"

#include <cmath>
#include <string>

#include <Eigen/Geometry>
#include <Eigen/LU>
#include <Eigen/SVD>

namespace korvel2::align {

namespace {

// The similarity moving the points' centroid to the origin and their mean distance to sqrt 2.
Eigen::Matrix3d normalisingTransform(const std::vector<Eigen::Vector2d>& points) {
  Eigen::Vector2d centroid = Eigen::Vector2d::Zero();
  for (const auto& p : points) {
    centroid += p;
  }
  centroid /= static_cast<double>(points.size());
  double meanDistance = 0.0;
  for (const auto& p : points) {
    meanDistance += (p - centroid).norm();
  }
  meanDistance /= static_cast<double>(points.size());
  // When every point is the same, the mean distance is 0 and the scale stays 1, so the transform
  // is only a translation and nothing is divided by zero.
  const double scale = meanDistance > 0.0 ? std::sqrt(2.0) / meanDistance : 1.0;
  Eigen::Matrix3d t = Eigen::Matrix3d::Identity();
  t(0, 0) = t(1, 1) = scale;
  t(0, 2) = -scale * centroid.x();
  t(1, 2) = -scale * centroid.y();
  return t;
}

}  // namespace

Eigen::Vector2d applyHomography(const Homography& h, const Eigen::Vector2d& p) {
  const Eigen::Vector3d q = h * p.homogeneous();
  return q.hnormalized();
}

std::optional<Eigen::Vector2d> applyHomographyInFront(const Homography& h,
                                                      const Eigen::Vector2d& p) {
  const Eigen::Vector3d q = h * p.homogeneous();
  // Written as a negated comparison, so a NaN weight also gives none.
  if (!(q.z() > 1e-12)) {
    return std::nullopt;
  }
  return q.hnormalized();
}

std::optional<Homography> invertHomography(const Homography& h) {
  const double determinant = h.determinant();
  const double scale = h.cwiseAbs().maxCoeff();
  // The determinant grows with the cube of the entries, so the threshold uses the largest entry
  // cubed; multiplying H by 10 leaves the verdict unchanged.
  if (!std::isfinite(determinant) || std::abs(determinant) <= 1e-12 * scale * scale * scale) {
    return std::nullopt;
  }
  return Homography(h.inverse());
}

warp::WarpResult<Homography> fitHomographyDlt(const std::vector<Eigen::Vector2d>& from,
                                              const std::vector<Eigen::Vector2d>& to) {
  if (from.size() != to.size()) {
    return warp::WarpStatus::failure("the point lists differ in length");
  }
  if (from.size() < 4) {
    return warp::WarpStatus::failure(std::to_string(from.size()) +
                                     " points seen; a projective fit needs at least 4");
  }
  const Eigen::Matrix3d tFrom = normalisingTransform(from);
  const Eigen::Matrix3d tTo = normalisingTransform(to);
  const auto n = static_cast<Eigen::Index>(from.size());
  Eigen::MatrixXd a(2 * n, 9);
  for (Eigen::Index i = 0; i < n; ++i) {
    const Eigen::Vector2d p = applyHomography(tFrom, from[static_cast<std::size_t>(i)]);
    const Eigen::Vector2d q = applyHomography(tTo, to[static_cast<std::size_t>(i)]);
    // Each pair gives two rows of A h = 0, from q being parallel to H p; h holds H's entries row
    // by row, matching the unpacking below.
    a.row(2 * i) << -p.x(), -p.y(), -1.0, 0.0, 0.0, 0.0, q.x() * p.x(), q.x() * p.y(), q.x();
    a.row(2 * i + 1) << 0.0, 0.0, 0.0, -p.x(), -p.y(), -1.0, q.y() * p.x(), q.y() * p.y(), q.y();
  }
  // With exactly four points A has only 8 rows, so the thin V would lack column 8; the full V
  // always has it.
  const Eigen::JacobiSVD<Eigen::MatrixXd> svd(a, Eigen::ComputeFullV);
  const Eigen::VectorXd& singular = svd.singularValues();
  // The solution is the last right singular vector; it is only defined when the one before
  // it is clearly non-zero (points on a line leave a larger null space).
  if (singular(7) <= 1e-9 * singular(0)) {
    return warp::WarpStatus::failure("the points seen lie on one line; a projective fit needs "
                                     "points spread over the picture");
  }
  const Eigen::VectorXd v = svd.matrixV().col(8);
  Homography normalised;
  normalised << v(0), v(1), v(2), v(3), v(4), v(5), v(6), v(7), v(8);
  // The normalised map works between tFrom p and tTo q, so the map in pixels is tTo⁻¹ · normalised
  // · tFrom.
  Homography h = tTo.inverse() * normalised * tFrom;
  // The SVD vector's sign and scale are arbitrary. Dividing by entry (2, 2) sets it to 1, giving
  // the origin a weight of +1. When that entry is negligible against the whole matrix, unit norm
  // is used instead.
  if (std::abs(h(2, 2)) > 1e-12 * h.norm()) {
    h /= h(2, 2);
  } else {
    h /= h.norm();
  }
  if (!h.allFinite()) {
    return warp::WarpStatus::failure("the projective fit did not give finite numbers");
  }
  return h;
}

}  // namespace korvel2::align
