// What the alignment reads its pictures from: a camera that hands over grey frames. The real
// one (V4L2) and the simulated one (camera/simulated_camera.h) both sit behind this.
#pragma once

#include <cstdint>
#include <vector>

namespace korvel2::align {

// An 8-bit grey picture, row after row, no padding: pixel (x, y) at pixels[y * width + x].
struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

class Camera {
 public:
  virtual ~Camera() = default;
  // A new frame of what the camera sees now.
  virtual GreyImage capture() = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;
};

}  // namespace korvel2::align
