// The parts of the V4L2 camera that run without a camera: the RGB frame's conversion to grey,
// the listing of video nodes, and the refusals of what cannot be opened. (There is no camera on
// the build machines; capture itself needs one.)
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "align/camera/v4l2_camera.h"
#include "files/temporary_folder.h"

namespace korvel2::align {
namespace {

using files::test::TemporaryFolder;

TEST(V4l2Camera, RgbFramesBecomeGreyWithRec601WeightsRowByRow) {
  // Row 0: primaries and grey; row 1: white, black and two mixes. Each row padded by 5 bytes
  // that must not show.
  const int width = 4;
  const std::size_t bytesPerLine = 3 * width + 5;
  const std::uint8_t pad = 0xEE;
  const std::vector<std::uint8_t> rgb = {
      255, 0,   0,   0,   255, 0,   0,  0,   255, 128, 128, 128, pad, pad, pad, pad, pad,
      255, 255, 255, 0,   0,   0,   10, 200, 30,  200, 10,  30,  pad, pad, pad, pad, pad,
  };
  const GreyImage image = greyFromRgb24(rgb.data(), width, 2, bytesPerLine);
  ASSERT_EQ(image.width, width);
  ASSERT_EQ(image.height, 2);
  // 0.299 R + 0.587 G + 0.114 B, rounded: 76.2, 149.7, 29.1 and 128 in exact arithmetic; the
  // 8-bit weights 77, 150, 29 of 256 give the values below.
  const std::vector<std::uint8_t> expected = {77, 149, 29, 128, 255, 0, 124, 69};
  EXPECT_EQ(image.pixels, expected);
}

TEST(V4l2Camera, ListingSkipsWhatIsNotACaptureDevice) {
  const TemporaryFolder folder;
  EXPECT_TRUE(listCameras(folder.path()).empty()) << "an empty folder";

  // A plain file with a camera's name opens but answers no video query; the others are not
  // video nodes by name.
  folder.write("video0", "not a device");
  folder.write("video", "");
  folder.write("videoX", "");
  EXPECT_TRUE(listCameras(folder.path()).empty());

  EXPECT_TRUE(listCameras(folder / "missing").empty()) << "a folder that is not there";
}

TEST(V4l2Camera, OpeningRefusesWithALineNamingThePath) {
  const TemporaryFolder folder;
  folder.write("video0", "not a device");
  const struct {
    std::filesystem::path path;
    int width;
    int height;
    std::string message;
  } cases[] = {
      {folder / "video3", 640, 480,
       "cannot open " + (folder / "video3").string() + ": No such file or directory"},
      {folder / "video0", 640, 480, (folder / "video0").string() + " does not capture video"},
      {folder / "video0", 0, 480, "a camera picture needs a width and height above 0"},
  };
  for (const auto& c : cases) {
    const auto camera = openV4l2Camera(c.path, c.width, c.height);
    ASSERT_FALSE(camera.ok()) << c.path;
    EXPECT_EQ(camera.message(), c.message);
  }
}

}  // namespace
}  // namespace korvel2::align
