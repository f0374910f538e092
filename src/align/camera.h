// What the alignment reads from a camera: grey pictures of the wall. A real camera (V4L2), the
// simulated one and test doubles all sit behind this interface, so the alignment never knows
// which one it looks through.
#pragma once

#include <cstdint>
#include <vector>

namespace korvel2::align {

// An 8-bit grey picture, row after row: pixel (x, y) is pixels[y * width + x].
struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  std::uint8_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
  bool sameSize(const GreyImage& other) const {
    return width == other.width && height == other.height;
  }
};

class Camera {
 public:
  virtual ~Camera() = default;
  // One picture of what the camera sees now, width() x height() pixels.
  virtual GreyImage capture() = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;
};

}  // namespace korvel2::align
