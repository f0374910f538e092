// Reading scene files: a good one in full, defaults, and refusals that name the field at fault.
#include <gtest/gtest.h>

#include <string>

#include "align/camera/scene.h"

namespace korvel2::align {
namespace {

// Channels keep the file's order, channel 2 first. The second homography has every entry negated
// and is read back with positive entries.
TEST(Scene, ReadsEveryField) {
  const auto scene = parseScene(R"({
    "camera": {"width": 1920, "height": 1080, "k1": 0.05, "blur_px": 1.0, "noise": 2.0,
               "ambient": 10, "seed": 7},
    "channels": [{"channel": 2, "homography": [[1, 0, 5], [0, 1, 6], [0, 0, 1]]},
                 {"channel": 1, "homography": [[-2, 0, 0], [0, -2, 0], [0, 0, -1]]}]})");
  ASSERT_TRUE(scene) << scene.message();
  const SceneCamera& camera = scene.value().camera;
  EXPECT_EQ(camera.width, 1920);
  EXPECT_EQ(camera.height, 1080);
  EXPECT_DOUBLE_EQ(camera.k1, 0.05);
  EXPECT_DOUBLE_EQ(camera.blurPx, 1.0);
  EXPECT_DOUBLE_EQ(camera.noise, 2.0);
  EXPECT_DOUBLE_EQ(camera.ambient, 10.0);
  EXPECT_EQ(camera.seed, 7u);
  ASSERT_EQ(scene.value().channels.size(), 2u);
  EXPECT_EQ(scene.value().channels[0].channel, 2);
  EXPECT_DOUBLE_EQ(scene.value().channels[0].homography(0, 2), 5.0);
  // The negative of a homography is the same map; it is kept with a positive weight.
  EXPECT_DOUBLE_EQ(scene.value().channels[1].homography(0, 0), 2.0);
  EXPECT_DOUBLE_EQ(scene.value().channels[1].homography(2, 2), 1.0);
}

// Only width and height are given, and each left-out camera value reads as zero.
TEST(Scene, LeavesOutTheLensBlurNoiseAndLightAsNone) {
  const auto scene = parseScene(R"({"camera": {"width": 64, "height": 48},
    "channels": [{"channel": 1, "homography": [[1, 0, 0], [0, 1, 0], [0, 0, 1]]}]})");
  ASSERT_TRUE(scene) << scene.message();
  EXPECT_EQ(scene.value().camera.k1, 0.0);
  EXPECT_EQ(scene.value().camera.blurPx, 0.0);
  EXPECT_EQ(scene.value().camera.noise, 0.0);
  EXPECT_EQ(scene.value().camera.ambient, 0.0);
}

// Each case pairs a bad text with a part of the message it must produce, so a case fails if the
// message names some other field or none.
TEST(Scene, RefusesAMalformedSceneNamingTheField) {
  const std::string identity = R"([[1, 0, 0], [0, 1, 0], [0, 0, 1]])";
  const std::string camera = R"("camera": {"width": 64, "height": 48})";
  const std::string oneChannel = R"("channels": [{"channel": 1, "homography": )" + identity + "}]";
  // The cases run from unreadable text through the camera's fields to each channel's number and
  // homography. A width of 64.5 or 0 is refused, as are a negative k1, blur or seed, a string
  // noise and an empty channel list. Channel 5 and a repeated channel are refused, the repeat
  // named by its second index. The last homography's second row is twice its first, so its
  // determinant is zero.
  const struct {
    std::string text;
    std::string names;
  } cases[] = {
      {"{\"camera\": ", "not valid JSON"},
      {"[]", "top level"},
      {"{" + oneChannel + "}", "camera is missing"},
      {"{\"camera\": {\"height\": 48}, " + oneChannel + "}", "camera.width is missing"},
      {R"({"camera": {"width": 64.5, "height": 48}, )" + oneChannel + "}", "camera.width"},
      {R"({"camera": {"width": 0, "height": 48}, )" + oneChannel + "}", "camera.width"},
      {R"({"camera": {"width": 64, "height": 48, "k1": -0.5}, )" + oneChannel + "}", "camera.k1"},
      {R"({"camera": {"width": 64, "height": 48, "noise": "2"}, )" + oneChannel + "}",
       "camera.noise"},
      {R"({"camera": {"width": 64, "height": 48, "blur_px": -1}, )" + oneChannel + "}",
       "camera.blur_px"},
      {R"({"camera": {"width": 64, "height": 48, "seed": -1}, )" + oneChannel + "}", "camera.seed"},
      {"{" + camera + "}", "channels is missing"},
      {"{" + camera + R"(, "channels": []})", "channels"},
      {"{" + camera + R"(, "channels": [{"homography": )" + identity + "}]}",
       "channels[0].channel is missing"},
      {"{" + camera + R"(, "channels": [{"channel": 5, "homography": )" + identity + "}]}",
       "channels[0].channel"},
      {"{" + camera + R"(, "channels": [{"channel": 1, "homography": )" + identity +
           R"(}, {"channel": 1, "homography": )" + identity + "}]}",
       "channels[1].channel repeats"},
      {"{" + camera + R"(, "channels": [{"channel": 1, "homography": [[1, 0, 0], [0, 1, 0]]}]})",
       "channels[0].homography"},
      {"{" + camera + R"(, "channels": [{"channel": 1, "homography": [[1, 0, 0], [0, 1, "x"], [0, 0, 1]]}]})",
       "channels[0].homography[1][2]"},
      {"{" + camera + R"(, "channels": [{"channel": 1, "homography": [[1, 2, 0], [2, 4, 0], [0, 0, 1]]}]})",
       "channels[0].homography is singular"},
  };
  // Only a substring is checked, so a message may carry more text around the field's name.
  for (const auto& c : cases) {
    const auto scene = parseScene(c.text);
    EXPECT_FALSE(scene) << c.text;
    EXPECT_NE(scene.message().find(c.names), std::string::npos)
        << "message \"" << scene.message() << "\" should name " << c.names;
  }
}

// The path does not exist, and it must appear in the message so the failing file can be told
// apart.
TEST(Scene, ReadingAMissingFileSaysWhich) {
  const auto scene = readSceneFile("/nonexistent/scene.json");
  ASSERT_FALSE(scene);
  EXPECT_NE(scene.message().find("/nonexistent/scene.json"), std::string::npos);
}

}  // namespace
}  // namespace korvel2::align
