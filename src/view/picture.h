// A picture in memory: 32-bit pixels 0xFFRRGGBB, row after row, no padding. The same layout as
// an RGB32 image of the window toolkit, so a view can wrap the pixels without converting them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvel2::view {

using Pixel = std::uint32_t;

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

constexpr Pixel packPixel(Rgb colour) {
  return 0xFF000000u | (static_cast<Pixel>(colour.red) << 16) |
         (static_cast<Pixel>(colour.green) << 8) | colour.blue;
}

constexpr Rgb unpackPixel(Pixel pixel) {
  return {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
          static_cast<std::uint8_t>(pixel)};
}

inline constexpr Pixel kBlack = 0xFF000000u;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Pixel> pixels;

  // Keeps the storage when the size does not grow, so a renderer reuses it frame after frame.
  void resize(int newWidth, int newHeight) {
    width = newWidth;
    height = newHeight;
    pixels.resize(static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(newHeight));
  }

  // Checked: a position outside the picture throws std::out_of_range.
  Pixel at(int x, int y) const { return pixels.at(checkedIndex(x, y)); }
  Pixel& at(int x, int y) { return pixels.at(checkedIndex(x, y)); }
  Pixel* row(int y) { return pixels.data() + index(0, y); }
  const Pixel* row(int y) const { return pixels.data() + index(0, y); }

  friend bool operator==(const Picture&, const Picture&) = default;

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
  }
  std::size_t checkedIndex(int x, int y) const {
    return x >= 0 && x < width && y >= 0 && y < height ? index(x, y) : pixels.size();
  }
};

}  // namespace korvel2::view
