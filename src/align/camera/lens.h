// The simulated camera's geometry: its lens's radial distortion and the projective maps
// between a channel's output pixels and camera pixels.
#pragma once

#include <optional>

#include "align/camera/scene.h"

namespace korvel2::align {

struct PointD {
  double x = 0.0;
  double y = 0.0;
};

// One radial coefficient about the picture's centre, radius in units of half the diagonal.
class Lens {
 public:
  Lens(int width, int height, double k1);

  // Where the camera sees the undistorted point u.
  PointD distort(PointD u) const;
  // The undistorted point the camera sees at d, by Newton's method on the radius.
  PointD undistort(PointD d) const;

 private:
  PointD centre_;
  double halfDiagonal_;
  double k1_;
};

// The inverse of a homography; none when it is singular.
std::optional<Homography> inverted(const Homography& h);

// h applied to (x, y, 1); none when the point maps to infinity or behind the camera (w <= 0).
std::optional<PointD> mapPoint(const Homography& h, PointD p);

}  // namespace korvel2::align
