/*
 * Models a one-coefficient radial lens about the picture's centre and maps points through 3x3
 * projective matrices. distort scales a point's offset from the centre by 1 + k1 r^2, with r in
 * half-diagonals. undistort reverses that by solving for the radius with Newton's method. inverted
 * divides the adjugate by the determinant. mapPoint divides by the homogeneous weight.
 */
#include "align/camera/lens.h"

#include <cmath>

namespace korvel2::align {

// Centres sit between pixel indices: a 1920 x 1080 picture gives centre (959.5, 539.5) and
// half-diagonal about 1101.4.
Lens::Lens(int width, int height, double k1)
    : centre_{(width - 1) / 2.0, (height - 1) / 2.0},
      halfDiagonal_(std::hypot(width, height) / 2.0),
      k1_(k1) {}

PointD Lens::distort(PointD u) const {
  const double dx = u.x - centre_.x;
  const double dy = u.y - centre_.y;
  // With k1 = 0.1, a point one half-diagonal from the centre moves out by 10% (factor 1.1).
  const double factor = 1.0 + k1_ * (dx * dx + dy * dy) / (halfDiagonal_ * halfDiagonal_);
  return {centre_.x + dx * factor, centre_.y + dy * factor};
}

PointD Lens::undistort(PointD d) const {
  const double dx = d.x - centre_.x;
  const double dy = d.y - centre_.y;
  const double distorted = std::hypot(dx, dy) / halfDiagonal_;
  // The centre and a lens without distortion need no solving, and this also keeps the division
  // below from dividing by zero.
  if (k1_ == 0.0 || distorted == 0.0) {
    return d;
  }
  // Solve r (1 + k1 r^2) = distorted; the scene's k1 range keeps this increasing over the
  // picture, so Newton's method from r = distorted converges in a few steps.
  double r = distorted;
  for (int step = 0; step < 20; ++step) {
    const double f = r * (1.0 + k1_ * r * r) - distorted;
    const double slope = 1.0 + 3.0 * k1_ * r * r;
    const double next = r - f / slope;
    // The step is kept even when it settles, so r holds the last refinement.
    const bool settled = std::abs(next - r) < 1e-13;
    r = next;
    if (settled) {
      break;
    }
  }
  // The corrected radius over the seen one rescales the offset, keeping its direction.
  const double factor = r / distorted;
  return {centre_.x + dx * factor, centre_.y + dy * factor};
}

std::optional<Homography> inverted(const Homography& h) {
  const auto& m = h;
  Homography adjugate{{
      {m[1][1] * m[2][2] - m[1][2] * m[2][1], m[0][2] * m[2][1] - m[0][1] * m[2][2],
       m[0][1] * m[1][2] - m[0][2] * m[1][1]},
      {m[1][2] * m[2][0] - m[1][0] * m[2][2], m[0][0] * m[2][2] - m[0][2] * m[2][0],
       m[0][2] * m[1][0] - m[0][0] * m[1][2]},
      {m[1][0] * m[2][1] - m[1][1] * m[2][0], m[0][1] * m[2][0] - m[0][0] * m[2][1],
       m[0][0] * m[1][1] - m[0][1] * m[1][0]},
  }};
  const double determinant =
      m[0][0] * adjugate[0][0] + m[0][1] * adjugate[1][0] + m[0][2] * adjugate[2][0];
  double scale = 0.0;
  for (const auto& row : m) {
    for (double value : row) {
      scale = std::max(scale, std::abs(value));
    }
  }
  // The determinant grows with the cube of the matrix's scale, so this threshold is relative:
  // multiplying every entry by 10 leaves the verdict unchanged.
  if (!std::isfinite(determinant) || std::abs(determinant) <= 1e-12 * scale * scale * scale) {
    return std::nullopt;
  }
  for (auto& row : adjugate) {
    for (double& value : row) {
      value /= determinant;
    }
  }
  return adjugate;
}

std::optional<PointD> mapPoint(const Homography& h, PointD p) {
  const double w = h[2][0] * p.x + h[2][1] * p.y + h[2][2];
  // The negated test also refuses a NaN weight.
  if (!(w > 1e-12)) {
    return std::nullopt;
  }
  return PointD{(h[0][0] * p.x + h[0][1] * p.y + h[0][2]) / w,
                (h[1][0] * p.x + h[1][1] * p.y + h[1][2]) / w};
}

}  // namespace korvel2::align
