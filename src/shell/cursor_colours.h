// The colours of the box's warp cursor: row 0 is the limit colour a refused move shows, rows
// 1..7 follow the test patterns "White" .. "Yellow", so the cursor stays visible on the pattern.
#pragma once

#include <array>
#include <cstdint>

namespace korvel2 {

struct CursorColour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

inline constexpr std::array<CursorColour, 8> kCursorColours{{
    {0xFF, 0x80, 0x00},  // orange: a move was refused at its limit
    {0xFF, 0xFF, 0xFF},  // white
    {0xFF, 0x00, 0x00},  // red
    {0x00, 0xFF, 0x00},  // green
    {0x00, 0x00, 0xFF},  // blue
    {0x00, 0xFF, 0xFF},  // cyan
    {0xFF, 0x00, 0xFF},  // magenta
    {0xFF, 0xFF, 0x00},  // yellow
}};

// `flag` 0 asks for the limit colour; any other flag for the colour of the channel's pattern,
// white while the pattern is off (index 0). An index outside the table also gives white.
constexpr CursorColour cursorColourFor(int flag, int patternIndex) {
  if (flag == 0) {
    return kCursorColours[0];
  }
  if (patternIndex <= 0 || patternIndex >= static_cast<int>(kCursorColours.size())) {
    return kCursorColours[1];
  }
  return kCursorColours[static_cast<std::size_t>(patternIndex)];
}

}  // namespace korvel2
