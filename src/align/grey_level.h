// The grey level a camera's picture keeps of a colour: Rec. 601 luma weights
// (0.299 R + 0.587 G + 0.114 B) in 8-bit fixed point, rounded. The simulated camera and the real
// ones convert with the same weights, so a picture looks alike through either.
#pragma once

#include <cstdint>

namespace korvel2::align {

constexpr std::uint8_t greyLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  // 77 + 150 + 29 = 256: white stays 255, black 0.
  return static_cast<std::uint8_t>((77u * red + 150u * green + 29u * blue + 128u) >> 8);
}

}  // namespace korvel2::align
