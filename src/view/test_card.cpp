/*
 * Draws the alignment source picture in code: a dark grey background, then the grid, then for the
 * test card the circles, the digit and the corner marks, each drawn over what came before.
 * Rectangles go through fillRect, which clips them to the picture, while the rings clip their own
 * bounding box.
 */
#include "view/test_card.h"

#include <algorithm>
#include <array>

#include "view/digit_glyphs.h"

namespace korvel2::view {
namespace {

constexpr int kGridLines = 17;
constexpr int kLineWidth = 2;
constexpr double kRingHalfWidth = 1.5;

// Fills [left, right) x [top, bottom) clipped to the picture; the max turns a rectangle that lies
// wholly left or right of the picture into an empty fill.
void fillRect(Picture& picture, int left, int top, int right, int bottom, Rgb colour) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, picture.width);
  bottom = std::min(bottom, picture.height);
  const Pixel pixel = packPixel(colour);
  for (int y = top; y < bottom; ++y) {
    std::fill(picture.row(y) + left, picture.row(y) + std::max(left, right), pixel);
  }
}

void drawGrid(Picture& picture) {
  for (int line = 0; line < kGridLines; ++line) {
    const Rgb colour = line % 4 == 0 ? card::kMajorGridLine : card::kGridLine;
    const int x = gridLinePosition(line, picture.width);
    const int y = gridLinePosition(line, picture.height);
    fillRect(picture, x, 0, x + kLineWidth, picture.height, colour);
    fillRect(picture, 0, y, picture.width, y + kLineWidth, colour);
  }
}

void drawRing(Picture& picture, double centreX, double centreY, double radius) {
  // Colours each pixel whose centre lies between radius - 1.5 and radius + 1.5 from the centre;
  // the box is widened by one because the casts truncate.
  const double inner = std::max(0.0, radius - kRingHalfWidth);
  const double outer = radius + kRingHalfWidth;
  const Pixel pixel = packPixel(card::kCircle);
  const int top = std::max(0, static_cast<int>(centreY - outer));
  const int bottom = std::min(picture.height - 1, static_cast<int>(centreY + outer) + 1);
  const int left = std::max(0, static_cast<int>(centreX - outer));
  const int right = std::min(picture.width - 1, static_cast<int>(centreX + outer) + 1);
  for (int y = top; y <= bottom; ++y) {
    const double dy = y + 0.5 - centreY;
    for (int x = left; x <= right; ++x) {
      const double dx = x + 0.5 - centreX;
      const double distanceSquared = dx * dx + dy * dy;
      if (distanceSquared >= inner * inner && distanceSquared <= outer * outer) {
        picture.at(x, y) = pixel;
      }
    }
  }
}

void drawCircles(Picture& picture) {
  const double shorter = std::min(picture.width, picture.height);
  const double w = picture.width;
  const double h = picture.height;
  // At 1920 x 1080 this gives one ring of radius 486 about (960, 540) and four of radius 135 about
  // (480, 270), (1440, 270), (480, 810) and (1440, 810).
  drawRing(picture, w / 2, h / 2, 0.45 * shorter);
  for (const double cx : {w / 4, 3 * w / 4}) {
    for (const double cy : {h / 4, 3 * h / 4}) {
      drawRing(picture, cx, cy, shorter / 8);
    }
  }
}

// The digit, 1/6 of the frame high, in the middle of the frame.
void drawNumber(Picture& picture, int number) {
  if (number < 0 || number > 9) {
    return;
  }
  // Each glyph pixel becomes a scale x scale square; a picture narrower than the glyph gives a
  // negative left, and fillRect clips the squares that fall outside.
  const int scale = std::max(1, picture.height / 6 / kGlyphHeight);
  const int left = (picture.width - kGlyphWidth * scale) / 2;
  const int top = (picture.height - kGlyphHeight * scale) / 2;
  const Glyph& glyph = kDigitGlyphs[static_cast<std::size_t>(number)];
  for (int row = 0; row < kGlyphHeight; ++row) {
    for (int column = 0; column < kGlyphWidth; ++column) {
      if (glyphPixel(glyph, column, row)) {
        const int x = left + column * scale;
        const int y = top + row * scale;
        fillRect(picture, x, y, x + scale, y + scale, card::kDigit);
      }
    }
  }
}

void drawCornerMarks(Picture& picture) {
  // At 1920 x 1080 the marks are 67 pixels square.
  const int size = cornerMarkSize(picture.width, picture.height);
  const int w = picture.width;
  const int h = picture.height;
  fillRect(picture, 0, 0, size, size, card::kTopLeftMark);
  fillRect(picture, w - size, 0, w, size, card::kTopRightMark);
  fillRect(picture, 0, h - size, size, h, card::kBottomLeftMark);
  fillRect(picture, w - size, h - size, w, h, card::kBottomRightMark);
}

}  // namespace

int cornerMarkSize(int width, int height) {
  return std::max(4, std::min(width, height) / 16);
}

int gridLinePosition(int line, int size) {
  const int position = static_cast<int>(static_cast<long long>(line) * size / (kGridLines - 1));
  return std::clamp(position, 0, std::max(0, size - kLineWidth));
}

Picture drawSourcePicture(SourcePicture kind, int width, int height, int channelNumber) {
  Picture picture;
  picture.resize(width, height);
  std::fill(picture.pixels.begin(), picture.pixels.end(), packPixel(card::kBackground));
  drawGrid(picture);
  if (kind == SourcePicture::TestCard) {
    drawCircles(picture);
    drawNumber(picture, channelNumber);
    drawCornerMarks(picture);
  }
  return picture;
}

}  // namespace korvel2::view
