// The renderer: the warp exact to the tables, the test card through it, limit words, scaling,
// the source (pattern, zoom, cursor) and the picture adjustments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "view/channel_renderer.h"
#include "view/test_card.h"
#include "view_test_support.h"

namespace korvel2::view {
namespace {

using testing::outputWithWarp;

constexpr std::uint8_t kWhitePattern = 0x77;

std::int16_t word(int value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

TEST(ChannelRender, IdentityTablesReproduceTheSourcePixelForPixel) {
  struct Case {
    std::string name;
    ChannelOutput output;
    SourcePicture source;
  };
  const Case cases[] = {
      {"1920x1080 card", defaultChannelOutput(0, 1920, 1080), SourcePicture::TestCard},
      {"largest frame, grid", defaultChannelOutput(3, 1984, 1232), SourcePicture::Grid},
      {"800x600 card", defaultChannelOutput(1, 800, 600), SourcePicture::TestCard},
      {"odd 37x21 card", defaultChannelOutput(2, 37, 21), SourcePicture::TestCard},
      {"tables the warp build makes for an untouched grid",
       outputWithWarp(
           0, [](warp::ChannelWarp&) {}, 2),
       SourcePicture::TestCard},
  };
  ChannelRenderer renderer;
  for (const Case& test : cases) {
    const Picture card = drawSourcePicture(test.source, test.output.width, test.output.height,
                                           test.output.channel + 1);
    const Picture rendered = renderer.render(test.output, {test.source, 1.0});
    ASSERT_EQ(rendered.width, card.width) << test.name;
    ASSERT_EQ(rendered.height, card.height) << test.name;
    const auto mismatch =
        std::mismatch(rendered.pixels.begin(), rendered.pixels.end(), card.pixels.begin());
    EXPECT_TRUE(mismatch.first == rendered.pixels.end())
        << test.name << ": first difference at pixel "
        << (mismatch.first - rendered.pixels.begin());
  }
}

// Corner mode, one frame corner moved: the card's mark of that corner is drawn at the moved
// corner, and just outside it there is no picture.
TEST(ChannelRender, KeystoneCornerCarriesItsCornerMark) {
  struct Case {
    int corner;
    warp::OffsetPair offset;
    Rgb mark;
    int inwardX;  // direction from the corner into the frame
    int inwardY;
  };
  const Case cases[] = {
      {0, {64, 0}, card::kTopLeftMark, 1, 1},
      {1, {-40, 30}, card::kTopRightMark, -1, 1},
      {3, {-96, -64}, card::kBottomRightMark, -1, -1},
  };
  ChannelRenderer renderer;
  for (const Case& test : cases) {
    const ChannelOutput output = outputWithWarp(0, [&](warp::ChannelWarp& channel) {
      channel.WarpCornerOffset[static_cast<std::size_t>(test.corner)] = test.offset;
    });
    const Picture picture = renderer.render(output);
    // The moved corner, as the pixel at the corner of the frame it came from.
    const int cornerX = (test.inwardX > 0 ? 0 : 1919) + test.offset.x;
    const int cornerY = (test.inwardY > 0 ? 0 : 1079) + test.offset.y;
    for (const int step : {3, 10, 30}) {
      EXPECT_EQ(shown(picture.at(cornerX + step * test.inwardX, cornerY + step * test.inwardY)),
                shown(packPixel(test.mark)))
          << "corner " << test.corner << ", " << step << " pixels in";
    }
    // Beside the corner, across the frame's moved side edge.
    EXPECT_EQ(shown(picture.at(cornerX - 4 * test.inwardX, cornerY + 3 * test.inwardY)),
              shown(kBlack))
        << "corner " << test.corner << ", outside";
  }
}

// Words at the sampling limits (and any other word) fetch nothing outside the source: black,
// never a read beyond the card (the sanitizer run checks the reads).
TEST(ChannelRender, LimitWordsRenderBlackAndNoWordReadsOutsideTheSource) {
  const ChannelOutput identity = defaultChannelOutput(0, 1920, 1080);
  struct Case {
    std::string name;
    std::function<void(ChannelOutput&)> tables;
  };
  const Case wholeFrameCases[] = {
      {"XTable -16383", [](ChannelOutput& o) { o.xTable.fill(word(-16383)); }},
      {"XTable 49088", [](ChannelOutput& o) { o.xTable.fill(word(49088)); }},
      {"YTable -16383", [](ChannelOutput& o) { o.yTable.fill(word(-16383)); }},
      {"YTable 49136", [](ChannelOutput& o) { o.yTable.fill(word(49136)); }},
  };
  ChannelRenderer renderer;
  for (const Case& test : wholeFrameCases) {
    ChannelOutput output = identity;
    test.tables(output);
    const Picture picture = renderer.render(output);
    EXPECT_TRUE(std::all_of(picture.pixels.begin(), picture.pixels.end(), [](Pixel pixel) {
      return pixel == kBlack;
    })) << test.name;
  }

  // One lattice point at the right limit: black there, the card elsewhere.
  ChannelOutput single = identity;
  single.xTable[10 * 78 + 10] = word(49088);
  const Picture card = drawSourcePicture(SourcePicture::TestCard, 1920, 1080, 1);
  const Picture picture = renderer.render(single);
  EXPECT_EQ(shown(picture.at(160, 160)), shown(kBlack));
  EXPECT_EQ(shown(picture.at(480, 480)), shown(card.at(480, 480)));
  EXPECT_EQ(shown(picture.at(175, 160)), shown(card.at(175, 160)));

  // Arbitrary words, the extremes included: every pixel is black or a pixel of the card.
  const std::set<Pixel> cardColours(card.pixels.begin(), card.pixels.end());
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> anyWord(0, 0xFFFF);
  ChannelOutput noise = identity;
  for (std::size_t i = 0; i < noise.xTable.size(); ++i) {
    noise.xTable[i] = word(i % 7 == 0 ? (i % 2 ? 0x8000 : 0x7FFF) : anyWord(random));
    noise.yTable[i] = word(i % 11 == 0 ? 0xBFFF : anyWord(random));
  }
  const Picture scrambled = renderer.render(noise);
  EXPECT_TRUE(std::all_of(scrambled.pixels.begin(), scrambled.pixels.end(), [&](Pixel pixel) {
    return pixel == kBlack || cardColours.contains(pixel);
  }));
}

// A smaller picture shows the full-size output pixel under each of its pixels' centres, with
// every adjustment applied at that output pixel.
TEST(ChannelRender, ScaledPictureShowsTheOutputPixelsUnderItsPixelCentres) {
  ChannelOutput output = outputWithWarp(0, [](warp::ChannelWarp& channel) {
    channel.WarpCornerOffset[1] = {-120, 40};
    channel.WarpCornerOffset[2] = {60, -30};
  });
  output.edgeBlend.width = {300, 0, 0, 150};
  output.uniformity.enabled = true;
  for (std::size_t n = 0; n < output.uniformity.gain.size(); ++n) {
    output.uniformity.gain[n] = static_cast<std::int32_t>(4000 + 37 * n % 8000);
  }
  ChannelRenderer renderer;
  const Picture full = renderer.render(output);
  for (const double scale : {0.5, 0.25, 0.3}) {
    const Picture small = renderer.render(output, {SourcePicture::TestCard, scale});
    ASSERT_EQ(small.width, static_cast<int>(std::lround(1920 * scale)));
    ASSERT_EQ(small.height, static_cast<int>(std::lround(1080 * scale)));
    int differences = 0;
    for (int y = 0; y < small.height; ++y) {
      const int outputY = static_cast<int>((2LL * y + 1) * 1080 / (2LL * small.height));
      for (int x = 0; x < small.width; ++x) {
        const int outputX = static_cast<int>((2LL * x + 1) * 1920 / (2LL * small.width));
        differences += small.at(x, y) != full.at(outputX, outputY);
      }
    }
    EXPECT_EQ(differences, 0) << "scale " << scale;
  }
}

TEST(ChannelRender, SourceIsThePatternOrTheZoomedCardWithTheCursorInIt) {
  ChannelRenderer renderer;
  const Picture card = drawSourcePicture(SourcePicture::TestCard, 1920, 1080, 1);

  // The box's white pattern replaces the card.
  ChannelOutput patterned = defaultChannelOutput(0, 1920, 1080);
  patterned.patternCode = kWhitePattern;
  const Picture white = renderer.render(patterned);
  EXPECT_TRUE(std::all_of(white.pixels.begin(), white.pixels.end(),
                          [](Pixel pixel) { return pixel == 0xFFFFFFFFu; }));

  // Zoom step 1 shows half the card across the channel; pan 1 the second half.
  ChannelOutput zoomed = defaultChannelOutput(0, 1920, 1080);
  zoomed.videoWall.hZoom = 1;
  zoomed.videoWall.hPan = 1;
  zoomed.videoWall.vZoom = 2;
  const Picture zoomedPicture = renderer.render(zoomed);
  EXPECT_EQ(shown(zoomedPicture.at(0, 0)), shown(card.at(960, 0)));
  EXPECT_EQ(shown(zoomedPicture.at(1919, 1079)), shown(card.at(1919, 359)));
  EXPECT_EQ(shown(zoomedPicture.at(1001, 601)), shown(card.at(1460, 200)));

  // The cursor at grid point (0, 0) of a corner-moved frame follows the corner: it is drawn
  // into the source before the warp.
  ChannelOutput withCursor = outputWithWarp(0, [](warp::ChannelWarp& channel) {
    channel.WarpCornerOffset[0] = {64, 32};
  });
  withCursor.cursor = {true, 0, 0, {0xFF, 0x80, 0x00}};
  const Picture cursorPicture = renderer.render(withCursor);
  EXPECT_EQ(shown(cursorPicture.at(65, 33)), shown(0xFFFF8000u));
  EXPECT_EQ(shown(cursorPicture.at(1, 1)), shown(kBlack));
  // In identity tables: a 16-pixel outline, the card shows through its middle.
  ChannelOutput centred = defaultChannelOutput(0, 1920, 1080);
  centred.cursor = {true, 952, 532, {0x00, 0xFF, 0x00}};
  const Picture centredPicture = renderer.render(centred);
  EXPECT_EQ(shown(centredPicture.at(952, 532)), shown(0xFF00FF00u));
  EXPECT_EQ(shown(centredPicture.at(967, 547)), shown(0xFF00FF00u));
  EXPECT_EQ(shown(centredPicture.at(960, 540)), shown(card.at(960, 540)));
  EXPECT_EQ(shown(centredPicture.at(968, 540)), shown(card.at(968, 540)));
}

// The blend, black level, colour and uniformity models move the pixels they should, on the
// white pattern (or a black frame) so that each value is easy to predict.
TEST(ChannelRender, PictureAdjustmentsFollowTheirModels) {
  struct Expect {
    int x;
    int y;
    Rgb colour;
    int tolerance = 0;
  };
  struct Case {
    std::string name;
    std::function<void(ChannelOutput&)> adjust;
    std::vector<Expect> expects;
  };
  const auto allNodes = [](ChannelOutput& o, int gain, int offset) {
    o.uniformity.gain.fill(gain);
    o.uniformity.offset.fill(offset);
  };
  const Case cases[] = {
      {"left blend ramps up over its width",
       [](ChannelOutput& o) { o.edgeBlend.width[kLeft] = 200; },
       {{0, 540, {1, 1, 1}},
        {99, 540, {185, 185, 185}},
        {199, 540, {255, 255, 255}},
        {200, 540, {255, 255, 255}},
        {1919, 540, {255, 255, 255}}}},
      {"bottom blend with a shift: dark strip, then the ramp",
       [](ChannelOutput& o) {
         o.edgeBlend.width[kBottom] = 100;
         o.edgeBlend.shift[kBottom] = 50;
       },
       {{500, 1079, {0, 0, 0}}, {500, 1030, {0, 0, 0}}, {500, 979, {188, 188, 188}}}},
      {"blend gain sets the middle of the ramp",
       [](ChannelOutput& o) {
         o.edgeBlend.width[kRight] = 400;
         o.blendCurve.gain = 100;
         o.blendCurve.gammaTenths = 10;
       },
       {{1919 - 200, 10, {255, 255, 255}, 2}}},
      {"red colour gain 0, blue offset -50 levels",
       [](ChannelOutput& o) {
         o.colour.gain[0] = 0;
         o.colour.offset[2] = 0;
       },
       {{700, 700, {0, 255, 205}}}},
      {"uniformity at half gain and an offset of 40 quarter levels",
       [&](ChannelOutput& o) {
         o.uniformity.enabled = true;
         allNodes(o, 4095, -40);
       },
       {{0, 0, {118, 118, 118}}, {1500, 1000, {118, 118, 118}}}},
      {"uniformity nodes are ignored while it is off",
       [&](ChannelOutput& o) { allNodes(o, 0, -512); },
       {{300, 300, {255, 255, 255}}}},
      {"uniformity between two nodes is interpolated",
       [&](ChannelOutput& o) {
         o.uniformity.enabled = true;
         allNodes(o, 8191, 0);
         o.uniformity.gain[1 * 32 + 1] = 4095;  // node (1, 1) at (64, 64)
       },
       {{64, 64, {128, 128, 128}}, {96, 64, {191, 191, 191}, 1}, {128, 64, {255, 255, 255}}}},
      {"non-transition black level lifts the black outside the source",
       [](ChannelOutput& o) {
         o.xTable.fill(word(-16383));
         o.blackLevel.nonTransition = {100, 0, 40};
       },
       {{800, 800, {64, 0, 26}}}},
      {"transition black level applies inside the blend zones only",
       [](ChannelOutput& o) {
         o.xTable.fill(word(-16383));
         o.edgeBlend.width[kTop] = 100;
         o.blackLevel.transition = {0, 100, 0};
       },
       {{800, 50, {0, 64, 0}}, {800, 150, {0, 0, 0}}}},
  };
  ChannelRenderer renderer;
  for (const Case& test : cases) {
    ChannelOutput output = defaultChannelOutput(0, 1920, 1080);
    output.patternCode = kWhitePattern;
    test.adjust(output);
    const Picture picture = renderer.render(output);
    for (const Expect& expect : test.expects) {
      const Rgb got = unpackPixel(picture.at(expect.x, expect.y));
      EXPECT_NEAR(got.red, expect.colour.red, expect.tolerance)
          << test.name << " at " << expect.x << ", " << expect.y;
      EXPECT_NEAR(got.green, expect.colour.green, expect.tolerance)
          << test.name << " at " << expect.x << ", " << expect.y;
      EXPECT_NEAR(got.blue, expect.colour.blue, expect.tolerance)
          << test.name << " at " << expect.x << ", " << expect.y;
    }
  }
}

TEST(ChannelRender, SizesTheTablesCannotCoverAreRefused) {
  ChannelRenderer renderer;
  for (const auto& [width, height] : {std::pair{1985, 1080}, {1920, 1233}, {0, 1080}}) {
    EXPECT_THROW(renderer.render(defaultChannelOutput(0, width, height)), std::invalid_argument)
        << width << " x " << height;
  }
  EXPECT_THROW(renderer.render(defaultChannelOutput(0, 640, 480), {SourcePicture::Grid, 0.0}),
               std::invalid_argument);
}

}  // namespace
}  // namespace korvel2::view
