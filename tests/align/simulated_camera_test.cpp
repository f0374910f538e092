// The simulated camera against what the box outputs: with a plain scene it shows the channel's
// picture pixel for pixel, the cursor lands where the scene's homography and lens put it,
// projectors add their light, and noise and ambient light have the scene's levels.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "align/camera/simulated_camera.h"
#include "box/pattern_registers.h"
#include "link/clock.h"
#include "sim/virtual_box.h"
#include "view/channel_renderer.h"

namespace korvel2::align {
namespace {

// A box whose output stays as the test sets it.
class FixedOutput final : public view::BoxOutputSource {
 public:
  view::BoxOutput output;
  view::BoxOutput snapshot() const override { return output; }

 protected:
  bool written(const link::Report&) override { return false; }
  bool received(const link::Report&) override { return false; }
};

Scene sceneOf(int width, int height, std::vector<SceneChannel> channels) {
  Scene scene;
  scene.camera.width = width;
  scene.camera.height = height;
  scene.channels = std::move(channels);
  return scene;
}

const Homography kIdentity = Homography::Identity();

std::uint8_t pixelAt(const GreyImage& image, int x, int y) {
  return image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                      static_cast<std::size_t>(x)];
}

TEST(SimulatedCamera, APlainSceneShowsTheChannelOutputPixelForPixel) {
  FixedOutput box;
  view::ChannelOutput output = view::defaultChannelOutput(0, 320, 180);
  output.cursor = {true, 100, 60, {0xFF, 0x80, 0x00}};
  box.output.channels[0] = output;
  const view::Picture rendered = view::ChannelRenderer().render(output);

  // The camera at the output's size, and at twice it (each output pixel seen by 2 x 2 camera
  // pixels: output pixel x's centre at camera 2x + 0.5).
  const struct {
    int scale;
    Homography homography;
  } cases[] = {{1, kIdentity}, {2, Homography{{2, 0, 0.5}, {0, 2, 0.5}, {0, 0, 1}}}};
  for (const auto& c : cases) {
    SimulatedCamera camera(sceneOf(320 * c.scale, 180 * c.scale, {{1, c.homography}}), box);
    const GreyImage image = camera.capture();
    ASSERT_EQ(image.width, 320 * c.scale);
    ASSERT_EQ(image.height, 180 * c.scale);
    int wrong = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        wrong += pixelAt(image, x, y) != greyOf(rendered.at(x / c.scale, y / c.scale));
      }
    }
    EXPECT_EQ(wrong, 0) << "camera pixels unlike the output at scale " << c.scale;
  }
}

TEST(SimulatedCamera, ReadsTheVirtualBoxThroughTheViewsSource) {
  link::VirtualClock clock;
  sim::VirtualBox virtualBox(clock);
  const auto source = view::virtualBoxOutput(virtualBox);
  const view::BoxOutput output = source->snapshot();
  ASSERT_TRUE(output.channels[1]);
  const view::Picture rendered = view::ChannelRenderer().render(*output.channels[1]);

  SimulatedCamera camera(sceneOf(rendered.width, rendered.height, {{2, kIdentity}}), *source);
  const GreyImage image = camera.capture();
  int wrong = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      wrong += pixelAt(image, x, y) != greyOf(rendered.at(x, y));
    }
  }
  EXPECT_EQ(wrong, 0);
}

// The weighted centroid of what changed between two frames.
Eigen::Vector2d centroidOfChange(const GreyImage& before, const GreyImage& after) {
  double sum = 0.0;
  double sumX = 0.0;
  double sumY = 0.0;
  for (int y = 0; y < after.height; ++y) {
    for (int x = 0; x < after.width; ++x) {
      const int change = pixelAt(after, x, y) - pixelAt(before, x, y);
      if (change > 0) {
        sum += change;
        sumX += change * x;
        sumY += change * y;
      }
    }
  }
  return sum > 0.0 ? Eigen::Vector2d(sumX / sum, sumY / sum) : Eigen::Vector2d(-1.0, -1.0);
}

TEST(SimulatedCamera, TheCursorAppearsWhereTheHomographyAndLensPutIt) {
  FixedOutput box;
  view::ChannelOutput output = view::defaultChannelOutput(0, 640, 360);
  output.patternCode = box::kPatternCode[4];  // a plain blue field, darker than the cursor
  box.output.channels[0] = output;

  // A keystoned, slightly turned projector seen through a lens with k1 = 0.05, blurred.
  Scene scene =
      sceneOf(640, 480, {{1, Homography{{0.8, 0.1, 40}, {-0.05, 0.9, 60}, {0.0002, 0.0001, 1}}}});
  scene.camera.k1 = 0.05;
  scene.camera.blurPx = 1.0;
  scene.camera.ambient = 10;
  const LensDistortion lens(scene.camera.width, scene.camera.height, scene.camera.k1);
  SimulatedCamera camera(scene, box);
  const GreyImage hidden = camera.capture();

  const struct {
    int x;
    int y;
  } places[] = {{300, 150}, {40, 30}, {600, 320}};
  for (const auto& place : places) {
    box.output.channels[0]->cursor = {true, place.x, place.y, {0xFF, 0xFF, 0xFF}};
    const Eigen::Vector2d seen = centroidOfChange(hidden, camera.capture());
    // The 16-pixel square's centre lies 7.5 pixels in from its top-left pixel.
    const std::optional<Eigen::Vector2d> u = applyHomographyInFront(
        scene.channels[0].homography, Eigen::Vector2d(place.x + 7.5, place.y + 7.5));
    ASSERT_TRUE(u);
    const Eigen::Vector2d expected = lens.distort(*u);
    EXPECT_NEAR(seen.x(), expected.x(), 0.1) << "cursor at " << place.x << ", " << place.y;
    EXPECT_NEAR(seen.y(), expected.y(), 0.1) << "cursor at " << place.x << ", " << place.y;
  }
}

TEST(SimulatedCamera, OverlappingProjectorsAddTheirLight) {
  FixedOutput box;
  for (int ch : {0, 1}) {
    box.output.channels[static_cast<std::size_t>(ch)] = view::defaultChannelOutput(ch, 160, 90);
    box.output.channels[static_cast<std::size_t>(ch)]->patternCode = box::kPatternCode[4];
  }
  // Channel 2 shifted 80 camera pixels right: the middle half is lit by both.
  SimulatedCamera camera(
      sceneOf(240, 90, {{1, kIdentity}, {2, Homography{{1, 0, 80}, {0, 1, 0}, {0, 0, 1}}}}), box);
  const GreyImage image = camera.capture();
  const std::uint8_t blue = greyOf(view::packPixel({0x00, 0x00, 0xFF}));
  EXPECT_EQ(pixelAt(image, 40, 45), blue);
  EXPECT_EQ(pixelAt(image, 120, 45), 2 * blue);
  EXPECT_EQ(pixelAt(image, 200, 45), blue);
}

TEST(SimulatedCamera, NoiseAndAmbientLightHaveTheScenesLevelsAndFollowTheSeed) {
  FixedOutput dark;  // no channel present: only ambient light and noise
  Scene scene = sceneOf(200, 150, {{1, kIdentity}});
  scene.camera.ambient = 10;
  scene.camera.noise = 2.0;
  scene.camera.seed = 42;
  SimulatedCamera camera(scene, dark);
  const GreyImage first = camera.capture();
  const double count = static_cast<double>(first.pixels.size());
  const double mean = std::accumulate(first.pixels.begin(), first.pixels.end(), 0.0) / count;
  double squares = 0.0;
  for (std::uint8_t value : first.pixels) {
    squares += (value - mean) * (value - mean);
  }
  EXPECT_NEAR(mean, 10.0, 0.1);
  EXPECT_NEAR(std::sqrt(squares / count), 2.0, 0.1);  // rounding adds a little

  EXPECT_NE(camera.capture().pixels, first.pixels) << "every frame has noise of its own";
  SimulatedCamera again(scene, dark);
  EXPECT_EQ(again.capture().pixels, first.pixels) << "the same seed gives the same frames";
}


}  // namespace
}  // namespace korvel2::align
