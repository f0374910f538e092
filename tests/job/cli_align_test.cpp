// korvel2-cli align run as a user runs it, against its virtual box through the simulated camera
// of the example scenes: the job it writes puts every control point where the scene says it
// belongs. The runs render hundreds of camera pictures each; they carry the label
// "alignment_full".
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>

#include "align/channel_geometry.h"
#include "align/wall_layout.h"
#include "align/wall_solve.h"
#include "example_scenes.h"
#include "job/job_file.h"
#include "tool_test.h"

namespace {

using korvel2::testing::readText;

struct ExampleWall {
  const char* scene;
  const char* wall;
  const char* layout;
  double overlap;
  korvel2::align::WallLayout geometry;
};

// Names the wall in test listings instead of dumping its bytes.
void PrintTo(const ExampleWall& wall, std::ostream* out) { *out << wall.scene; }

const ExampleWall kExampleWalls[] = {
    {"wall-2x1.json", "160,240,1760,840", "2x1", 0.2, {{160, 240, 1760, 840}, 2, 1, 0.2, {1, 2}}},
    {"wall-2x2.json",
     "160,90,1760,990",
     "2x2",
     0.15,
     {{160, 90, 1760, 990}, 2, 2, 0.15, {1, 2, 3, 4}}},
};

std::string exampleScenePath(const char* name) {
  return (std::filesystem::path(KORVEL2_SOURCE_DIR) / "examples" / "align" / name).string();
}

class CliAlign : public korvel2::testing::ToolTest {
 protected:
  CliAlign() : ToolTest(KORVEL2_CLI_PATH) {}

  void SetUp() override {
    ToolTest::SetUp();
    ::setenv("XDG_STATE_HOME", (folder_ / "state").c_str(), 1);
  }
  std::filesystem::path sessionFile() const {
    return folder_ / "state" / "korvel2" / "box-K2VIRTUAL0001.k2job";
  }
  std::filesystem::path jobFile() const { return folder_ / "aligned.k2job"; }

  // Runs align on the example wall; its standard output is kept in stdout_.
  int align(const ExampleWall& wall, const std::string& points, const std::string& more = "") {
    const std::filesystem::path out = folder_ / "stdout.txt";
    const int code = run("--virtual-box --virtual-box-timing instant align --scene " +
                         exampleScenePath(wall.scene) + " --wall " + wall.wall + " --layout " +
                         wall.layout + " --overlap " + std::to_string(wall.overlap) + " --points " +
                         points + " --out " + jobFile().string() + more + " >" + out.string());
    stdout_ = readText(out);
    return code;
  }

  std::string stdout_;
};

// Where grid point (k, j) of `channel` belongs: the tile target of its default position, taken
// through the inverse of the scene's homography of the channel.
Eigen::Vector2d exactIdeal(const ExampleWall& wall, int channel,
                           const korvel2::align::ChannelGeometry& frame, int k, int j) {
  const auto tiles = korvel2::align::wallTiles(wall.geometry);
  const Eigen::Vector2d target =
      korvel2::align::tileTarget(*korvel2::align::tileOfChannel(tiles, channel), frame,
                                 Eigen::Vector2d(frame.columnX[static_cast<std::size_t>(k)],
                                                 frame.rowY[static_cast<std::size_t>(j)]));
  const Eigen::Vector3d output =
      korvel2::alignment::testing::exampleHomography(wall.scene, channel).inverse() *
      target.homogeneous();
  return output.hnormalized();
}

class CliAlignExampleWall : public CliAlign, public ::testing::WithParamInterface<ExampleWall> {};

TEST_P(CliAlignExampleWall, ComesOutWithinAPixelOfTheScene) {
  const ExampleWall& wall = GetParam();
  ASSERT_EQ(align(wall, "9x9"), 0) << stderr_ << stdout_;
  const auto written = korvel2::job::readJobFile(jobFile());
  ASSERT_TRUE(written.ok()) << written.message();
  const auto kept = korvel2::job::readJobFile(sessionFile());
  ASSERT_TRUE(kept.ok()) << kept.message();
  EXPECT_EQ(written.value().boxSerial, "K2VIRTUAL0001");

  double squares = 0.0;
  double largest = 0.0;
  int count = 0;
  std::string worst;
  const korvel2::align::ChannelGeometry frame = korvel2::align::channelGeometry(1920, 1080).value();
  for (const int channel : wall.geometry.tileChannels) {
    SCOPED_TRACE("CH " + std::to_string(channel));
    const std::string seen = "CH " + std::to_string(channel) + ": 81 points seen, 0 missed\n";
    EXPECT_NE(stdout_.find(seen), std::string::npos) << stdout_;
    const korvel2::job::ChannelJob& solved = written.value().channels.at(channel - 1);
    ASSERT_EQ(solved.channel, channel);
    for (int k = 0; k < korvel2::warp::kGridLines; ++k) {
      for (int j = 0; j < korvel2::warp::kGridLines; ++j) {
        const Eigen::Vector2d ideal = exactIdeal(wall, channel, frame, k, j);
        const korvel2::warp::GridPoint& point = solved.finalGrid[k][j];
        const double off = (Eigen::Vector2d(point.x, point.y) - ideal).norm();
        if (off > largest) {
          largest = off;
          worst = "CH " + std::to_string(channel) + " point (" + std::to_string(k) + ", " +
                  std::to_string(j) + ")";
        }
        squares += off * off;
        ++count;
      }
    }
    // The box keeps the solution as its last session.
    ASSERT_GE(kept.value().channels.size(), static_cast<std::size_t>(channel));
    EXPECT_EQ(kept.value().channels[channel - 1].finalGrid, solved.finalGrid);
  }
  const double rms = std::sqrt(squares / count);
  EXPECT_LE(largest, 1.25) << worst;
  EXPECT_LE(rms, 0.6);
  RecordProperty(std::string(wall.scene) + "_largest_error_px", std::to_string(largest));
  RecordProperty(std::string(wall.scene) + "_rms_error_px", std::to_string(rms));
  std::printf("%s: largest %.3f, RMS %.3f output pixels over %d points\n", wall.scene, largest, rms,
              count);
}

INSTANTIATE_TEST_SUITE_P(Examples, CliAlignExampleWall, ::testing::ValuesIn(kExampleWalls),
                         [](const ::testing::TestParamInfo<ExampleWall>& info) {
                           return std::string(info.param.layout == std::string("2x1") ? "TwoByOne"
                                                                                      : "TwoByTwo");
                         });

TEST_F(CliAlign, AChannelTheCameraCannotSeeFailsInOneLineAndLeavesNoJob) {
  // CH 3 has a tile, but the 2 x 1 scene's camera does not see it: none of its points is found,
  // so the wall cannot be solved.
  ASSERT_EQ(align(kExampleWalls[0], "2x2", " --tiles 1,3"), 1) << stderr_;
  const std::string lastLine = stderr_.substr(stderr_.rfind('\n', stderr_.size() - 2) + 1);
  EXPECT_EQ(lastLine,
            "korvel2-cli: the wall could not be solved: channel 3 has a tile but the camera did "
            "not see it\n");
  EXPECT_NE(stdout_.find("CH 3: 0 points seen, 4 missed\n"), std::string::npos) << stdout_;
  EXPECT_NE(stdout_.find("Missed CH 3 point (0, 0): "), std::string::npos) << stdout_;
  EXPECT_FALSE(std::filesystem::exists(jobFile()));
  EXPECT_FALSE(std::filesystem::exists(sessionFile()));
  // Progress into a file: one line per stage and channel, none per point.
  EXPECT_NE(stderr_.find("Capturing CH 3 (channel 2 of 2): picture without the cursor\n"),
            std::string::npos)
      << stderr_;
  EXPECT_EQ(stderr_.find("point 1 of 4"), std::string::npos) << stderr_;
  EXPECT_NE(stderr_.find("Restoring the box"), std::string::npos) << stderr_;
}

}  // namespace
