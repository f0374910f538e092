// The source pictures the view feeds through a channel's warp when the box shows no test
// pattern: an alignment test card drawn here in code (no image or font files), or its grid
// alone.
#pragma once

#include "view/picture.h"

namespace korvel2::view {

enum class SourcePicture {
  // Grid lines every 1/16 of the frame (on the warp grid's default lines), circles, a coloured
  // mark in each corner and the channel number in the middle.
  TestCard,
  // The grid lines only.
  Grid,
};

// Colours of the card, for anyone who needs to find its parts in a rendered picture.
namespace card {
inline constexpr Rgb kBackground{0x40, 0x40, 0x40};  // dark grey, so black means "no source"
inline constexpr Rgb kGridLine{0xB0, 0xB0, 0xB0};
inline constexpr Rgb kMajorGridLine{0xFF, 0xFF, 0xFF};  // every fourth line
inline constexpr Rgb kCircle{0x00, 0xC8, 0xC8};
inline constexpr Rgb kDigit{0xFF, 0xFF, 0xFF};
inline constexpr Rgb kTopLeftMark{0xFF, 0x30, 0x30};
inline constexpr Rgb kTopRightMark{0x30, 0xE0, 0x30};
inline constexpr Rgb kBottomLeftMark{0x40, 0x60, 0xFF};
inline constexpr Rgb kBottomRightMark{0xFF, 0xE0, 0x20};
}  // namespace card

// Side of the square corner marks: 1/16 of the shorter side, at least 4 pixels.
int cornerMarkSize(int width, int height);

// Grid line k (0..16) runs at k * size / 16, the default position of the warp grid's line k;
// line 16 is drawn inside the frame, on its last two pixels.
int gridLinePosition(int line, int size);

// Draws the picture at width x height (each at least 1). `channelNumber` is the number shown
// (1..4; other values show no number).
Picture drawSourcePicture(SourcePicture kind, int width, int height, int channelNumber);

}  // namespace korvel2::view
