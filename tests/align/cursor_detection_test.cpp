/*
 * Checks detectCursor, which compares a frame without the cursor against one with it. Cursors of
 * three looks at whole and fractional positions must be found within a tenth of a camera pixel, or
 * a fifth for the small faint one. Six kinds of bad frame pair must each be refused with their own
 * DetectionFailure and a non-empty message.
 */
#include "align/cursor_detection.h"

#include <gtest/gtest.h>

#include "synthetic_scene.h"

namespace korvel2::align {
namespace {

using testing::CursorLook;
using testing::drawFrame;

// Large enough that a cursor is far below the area a change of the room's light covers.
constexpr int kWidth = 200;
constexpr int kHeight = 150;

TEST(CursorDetection, FindsABlurredNoisyCursorToAFractionOfAPixel) {
  std::mt19937 random(7);
  struct Case {
    Eigen::Vector2d centre;
    CursorLook look;
    // Camera pixels; a small faint cursor is limited by the noise.
    double tolerance = 0.1;
  };
  // Half the default size, a one-pixel line and 60 instead of 150 grey levels, so noise moves its
  // found centre more and its case allows 0.2.
  CursorLook small;
  small.halfSize = 3.0;
  small.line = 1.0;
  small.brightness = 60;
  CursorLook large;
  large.halfSize = 9.0;
  large.line = 2.5;
  large.blur = 1.5;
  const Case cases[] = {
      {{80.0, 60.0}, {}},        {{81.37, 64.81}, {}},     {{20.5, 17.25}, {}},
      {{140.9, 100.1}, {}},      {{65.62, 50.44}, small, 0.2},  {{93.18, 42.71}, large},
  };
  for (const Case& c : cases) {
    // Each frame draws its own noise from the shared generator, so the pair differs by noise as
    // well as by the cursor.
    const GreyImage hidden = drawFrame(kWidth, kHeight, nullptr, c.look, random);
    const GreyImage shown = drawFrame(kWidth, kHeight, &c.centre, c.look, random);
    const CursorDetection found = detectCursor(hidden, shown);
    ASSERT_TRUE(found.found()) << found.message;
    EXPECT_LT((*found.centre - c.centre).norm(), c.tolerance)
        << "at " << c.centre.transpose() << " found " << found.centre->transpose();
  }
}

TEST(CursorDetection, RefusesWhatIsNotOneWholeCursor) {
  std::mt19937 random(11);
  const CursorLook look;
  const GreyImage hidden = drawFrame(kWidth, kHeight, nullptr, look, random);
  const Eigen::Vector2d middle(80.0, 60.0);
  // With the default half size of 6, a cursor centred at x = 3 reaches three pixels past the left
  // edge.
  const Eigen::Vector2d atEdge(3.0, 60.0);

  // Another frame without the cursor: it differs from hidden only by noise, so nothing is seen.
  GreyImage dark = drawFrame(kWidth, kHeight, nullptr, look, random);
  GreyImage twoSpots = drawFrame(kWidth, kHeight, &middle, look, random);
  const Eigen::Vector2d other(30.0, 30.0);
  const GreyImage second = drawFrame(kWidth, kHeight, &other, look, random);
  for (std::size_t i = 0; i < twoSpots.pixels.size(); ++i) {
    twoSpots.pixels[i] = std::max(twoSpots.pixels[i], second.pixels[i]);
  }
  GreyImage lightsOn = hidden;
  // Ambient 20 plus 100 stays far below 255, so every pixel rises without wrapping and the change
  // covers the whole frame.
  for (auto& p : lightsOn.pixels) p = static_cast<std::uint8_t>(p + 100);
  GreyImage speck = hidden;
  speck.pixels[60 * kWidth + 80] = 250;
  // One column narrower than hidden, so the two frames cannot be compared pixel by pixel.
  GreyImage smaller{kWidth - 1, kHeight, std::vector<std::uint8_t>((kWidth - 1) * kHeight)};

  struct Case {
    const char* what;
    GreyImage shown;
    DetectionFailure failure;
  };
  const Case cases[] = {
      {"nothing changes", dark, DetectionFailure::NotSeen},
      {"two cursors", twoSpots, DetectionFailure::SeveralBlobs},
      {"cut by the edge", drawFrame(kWidth, kHeight, &atEdge, look, random),
       DetectionFailure::TouchesEdge},
      {"the room's light", lightsOn, DetectionFailure::TooLarge},
      {"one bright pixel", speck, DetectionFailure::TooSmall},
      {"another size", smaller, DetectionFailure::SizeMismatch},
  };
  for (const Case& c : cases) {
    const CursorDetection result = detectCursor(hidden, c.shown);
    EXPECT_FALSE(result.found()) << c.what;
    ASSERT_TRUE(result.failure.has_value()) << c.what;
    EXPECT_EQ(*result.failure, c.failure) << c.what << ": " << result.message;
    EXPECT_FALSE(result.message.empty()) << c.what;
  }
}

}  // namespace
}  // namespace korvel2::align
