// A whole alignment against the virtual box, seen through the simulated camera: the solved
// grid lands where the scene says it belongs, and the box is given back what it had (or the
// solution) whatever happens on the way.
#include "alignment/alignment_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include <Eigen/Dense>

#include "align/wall_solve.h"
#include "alignment/capture_stage.h"
#include "alignment/point_lattice.h"
#include "example_scenes.h"
#include "job/job_state.h"
#include "box/pattern_registers.h"
#include "link_harness.h"
#include "view/box_output_source.h"

namespace korvel2::alignment {
namespace {

// The layout the example scene wall-2x1.json was made for.
align::WallLayout twoByOneLayout() {
  // Wall from (160, 240) to (1760, 840), two columns and one row overlapping by 0.2, channel 1 on
  // the left tile and channel 2 on the right.
  return {{160, 240, 1760, 840}, 2, 1, 0.2, {1, 2}};
}

// Where grid point (k, j) of `channel` belongs: the scene's inverse homography of the point's
// target in its tile.
Eigen::Vector2d exactIdeal(const std::string& scene, const align::WallLayout& layout, int channel,
                           const align::ChannelGeometry& frame, int k, int j) {
  const auto tiles = align::wallTiles(layout);
  const Eigen::Vector2d target =
      align::tileTarget(*align::tileOfChannel(tiles, channel), frame,
                        Eigen::Vector2d(frame.columnX[static_cast<std::size_t>(k)],
                                        frame.rowY[static_cast<std::size_t>(j)]));
  // The scene's homography takes output pixels to undistorted camera pixels, so its inverse takes
  // the tile target back to the output pixel; hnormalized divides by the third coordinate.
  const Eigen::Vector3d output =
      testing::exampleHomography(scene, channel).inverse() * target.homogeneous();
  return output.hnormalized();
}

job::ChannelJob restingChannel(int channel) {
  job::ChannelJob result;
  result.channel = channel;
  result.warp.OutputWidth = 1920;
  result.warp.OutputHeight = 1080;
  // Every uniformity node starts at unity gain, so a resting channel adds no colour correction of
  // its own.
  result.uniformityGain.fill(adjust::UnityGain);
  return result;
}

// What the box holds before the alignment: all four channels, CH 1 keystoned with a blend,
// colour and a pattern, so that a restore is visible.
job::Job boxJob() {
  job::Job job;
  for (int channel = 1; channel <= 4; ++channel) {
    job.channels.push_back(restingChannel(channel));
  }
  job::ChannelJob& first = job.channels[0];
  first.warp.WarpCornerOffset[2] = {30, -20};
  first.picture.EdgeRight = 200;
  first.picture.ColorGainR = 70;
  first.PatternIndex = 2;
  return job;
}

// A camera that fails after a number of pictures, as an unplugged webcam does.
class FailingCamera final : public align::Camera {
 public:
  FailingCamera(align::Camera& inner, int picturesBeforeFailing)
      : inner_(inner), left_(picturesBeforeFailing) {}
  align::GreyImage capture() override {
    // Post-decrement: with 12, calls one to twelve pass through to the inner camera and the
    // thirteenth throws.
    if (left_-- <= 0) {
      throw std::runtime_error("the camera was unplugged");
    }
    return inner_.capture();
  }
  int width() const override { return inner_.width(); }
  int height() const override { return inner_.height(); }

 private:
  align::Camera& inner_;
  int left_;
};

class AlignmentRunTest : public ::testing::Test {
 protected:
  // Members initialise in declaration order, which this list follows: boxOutput needs h.box, the
  // simulated camera looks at *boxOutput, and camera is only a reference into cameraOwner, which
  // must outlive it.
  AlignmentRunTest()
      : boxOutput(view::virtualBoxOutput(h.box)),
        cameraOwner(testing::exampleCamera("wall-2x1.json", *boxOutput)),
        camera(*cameraOwner) {
    // Timeouts from the harness are passed on to the run in progress; run stays null until align()
    // creates one, so a timeout before that is dropped.
    h.window.onTimeout = [this](std::string_view exchange) {
      if (run) {
        run->exchangeTimedOut(exchange);
      }
    };
  }

  void SetUp() override { h.connect(); }

  AlignmentOutcome align(
      align::Camera& lens, AlignmentSettings settings,
      const std::function<void(AlignmentRun&, const AlignmentProgress&)>& onProgress = {}) {
    // Each call replaces the previous run; the run is handed the harness's two table slots, the
    // camera, the base job and the settings.
    run = std::make_unique<AlignmentRun>(h.link, job::LinkTableSlots{h.xTable, h.yTable}, lens,
                                         base, 0xFu, std::move(settings));
    std::optional<AlignmentOutcome> outcome;
    int finishedCount = 0;
    // progressSeen is never cleared, so in a test that calls align() more than once it holds the
    // progress of every run.
    run->onProgress([&](const AlignmentProgress& progress) {
      progressSeen.push_back(progress);
      if (onProgress) {
        onProgress(*run, progress);
      }
    });
    // Counted as well as stored so the test can insist the run finishes exactly once, not just at
    // least once.
    run->onFinished([&](const AlignmentOutcome& done) {
      ++finishedCount;
      outcome = done;
    });
    run->start();
    // Gives up after 300 seconds of pumping; then the harness is settled before the outcome is
    // read or the box inspected.
    EXPECT_TRUE(h.pumpUntil([&] { return outcome.has_value(); }, std::chrono::seconds(300)));
    EXPECT_TRUE(h.settle());
    EXPECT_EQ(finishedCount, 1);
    // A run that never finished yields a default outcome instead of throwing from value(), so the
    // failure shows in the expectations above.
    return outcome.value_or(AlignmentOutcome{});
  }

  // The default "9x9" lattice gives 81 cursor points per channel.
  AlignmentSettings twoByOne(const std::string& points = "9x9") const {
    AlignmentSettings settings;
    settings.layout = twoByOneLayout();
    settings.points = parsePointLattice(points).value();
    return settings;
  }

  // The box shows `job` on every channel it names: its pattern with the cursor hidden and, on
  // the wall's channels, its tables and blend.
  void expectBoxShows(const job::Job& job, const std::vector<int>& wall = {1, 2}) {
    h.box.inspect([&](const box::BoxProtocol& box) {
      for (const job::ChannelJob& channel : job.channels) {
        SCOPED_TRACE("CH " + std::to_string(channel.channel));
        // Channels are numbered from 1 but the box keeps its states from index 0.
        const box::ChannelState& state = box.channel(channel.channel - 1);
        EXPECT_EQ(state.testPattern(), box::kPatternCode[channel.PatternIndex]);
        EXPECT_FALSE(state.cursorVisible());
        // Channels outside the wall are only checked for their pattern and hidden cursor.
        if (std::find(wall.begin(), wall.end(), channel.channel) == wall.end()) {
          continue;
        }
        // The expected tables are rebuilt from the job itself, so the check holds for the base job
        // after a restore and for the solved job alike.
        const auto built = job::buildChannel(channel);
        ASSERT_TRUE(built.ok());
        ASSERT_TRUE(state.appliedX.has_value());
        EXPECT_EQ(*state.appliedX, built.value().xTable);
        EXPECT_EQ(*state.appliedY, built.value().yTable);
        for (const auto& [code, width] : {std::pair{"LEB", channel.picture.EdgeLeft},
                                          std::pair{"REB", channel.picture.EdgeRight}}) {
          // The blend widths are compared as the box stores them, e.g. 200 is encoded as "+200".
          const box::ValueField field = box::EncodeParameterValue(width);
          EXPECT_EQ(state.parameters.at(code), std::string(field.begin(), field.end())) << code;
        }
      }
    });
  }

  test::LinkHarness h;
  std::unique_ptr<view::BoxOutputSource> boxOutput;
  std::unique_ptr<align::Camera> cameraOwner;
  align::Camera& camera;
  // The job every run is given and the state the box must be back in after a cancel or a failure.
  job::Job base = boxJob();
  std::unique_ptr<AlignmentRun> run;
  std::vector<AlignmentProgress> progressSeen;
};

TEST_F(AlignmentRunTest, SolvesATwoByOneWallWithinAPixelAndLeavesTheSolutionOnTheBox) {
  AlignmentSettings settings = twoByOne();
  // With applyWhenDone the solution stays on the box instead of the base job being put back, and
  // outcome.applied reports it.
  settings.applyWhenDone = true;
  const AlignmentOutcome outcome = align(camera, settings);
  ASSERT_TRUE(outcome.solved()) << outcome.problem;
  EXPECT_TRUE(outcome.problem.empty()) << outcome.problem;
  EXPECT_TRUE(outcome.restored);
  EXPECT_TRUE(outcome.applied);
  // Two channels of 81 points each give 162 sightings, none missed.
  EXPECT_EQ(outcome.capture.sightings.size(), 2u * 81u);
  EXPECT_TRUE(outcome.capture.missed.empty());

  // Every grid point of both channels within 1.25 output pixels of where the scene puts it.
  const std::string scene = "wall-2x1.json";
  double squares = 0.0;
  double largest = 0.0;
  int count = 0;
  for (int channel = 1; channel <= 2; ++channel) {
    const job::ChannelJob& solved = outcome.solution->job.channels[channel - 1];
    // Both channels are 1920 by 1080 (see restingChannel), so they share one geometry.
    const align::ChannelGeometry frame = align::channelGeometry(1920, 1080).value();
    for (int k = 0; k < warp::kGridLines; ++k) {
      for (int j = 0; j < warp::kGridLines; ++j) {
        const Eigen::Vector2d ideal = exactIdeal(scene, settings.layout, channel, frame, k, j);
        const warp::GridPoint& built = solved.finalGrid[k][j];
        const double off = (Eigen::Vector2d(built.x, built.y) - ideal).norm();
        largest = std::max(largest, off);
        squares += off * off;
        ++count;
      }
    }
  }
  const double rms = std::sqrt(squares / count);
  EXPECT_LE(largest, 1.25);
  EXPECT_LE(rms, 0.6);
  RecordProperty("largest_error_px", std::to_string(largest));
  RecordProperty("rms_error_px", std::to_string(rms));

  // The check after the solve sees every cursor where the wall wants it.
  ASSERT_TRUE(outcome.verification.has_value());
  EXPECT_EQ(outcome.verification->points.size(), 2u * 81u);
  for (const MissedPoint& missed : outcome.verifyCapture->missed) {
    ADD_FAILURE() << "CH " << missed.channel << " (" << missed.point.column << ", "
                  << missed.point.row << "): " << missed.message;
  }
  // The camera check after the solve is allowed up to 2 output pixels, looser than the 1.25 the
  // grid itself must meet.
  EXPECT_LE(outcome.verification->maxOutputPixels, 2.0);

  // The box shows the solution; the channels outside the wall kept theirs.
  expectBoxShows(outcome.solution->job);

  // Progress went through every stage and named points of both channels.
  const auto sawPoint = [&](AlignmentStage stage, int channel, int point) {
    // Points are counted from 1 up to pointCount: point 81 of channel 2 is the last one captured
    // and point 1 of channel 1 the first one verified.
    return std::any_of(progressSeen.begin(), progressSeen.end(), [&](const AlignmentProgress& p) {
      return p.stage == stage && p.channel == channel && p.point == point && p.pointCount == 81;
    });
  };
  EXPECT_TRUE(sawPoint(AlignmentStage::Capturing, 2, 81));
  EXPECT_TRUE(sawPoint(AlignmentStage::Verifying, 1, 1));
  // Restoring is reported last even when the solution is applied.
  EXPECT_EQ(progressSeen.back().stage, AlignmentStage::Restoring);
}

TEST_F(AlignmentRunTest, ACancelOrACameraFailureGivesTheBoxBackWhatItHad) {
  struct Case {
    const char* name;
    bool cancel;
    int picturesBeforeFailing;
  };
  // With 1000 pictures the camera never fails, so the first case ends only by the cancel at
  // channel 2's fourth point; the second case loses its camera after 12 pictures of the 3x3
  // lattice.
  for (const Case& c :
       {Case{"cancelled during the capture", true, 1000}, Case{"camera unplugged", false, 12}}) {
    SCOPED_TRACE(c.name);
    FailingCamera lens(camera, c.picturesBeforeFailing);
    const AlignmentOutcome outcome =
        align(lens, twoByOne("3x3"), [&](AlignmentRun& running, const AlignmentProgress& p) {
          if (c.cancel && p.stage == AlignmentStage::Capturing && p.channel == 2 && p.point == 4) {
            running.cancel();
          }
        });
    EXPECT_FALSE(outcome.solved());
    // A cancel sets cancelled; a camera failure instead carries the exception's text in problem.
    EXPECT_EQ(outcome.cancelled, c.cancel);
    if (!c.cancel) {
      EXPECT_NE(outcome.problem.find("the camera was unplugged"), std::string::npos)
          << outcome.problem;
    }
    EXPECT_TRUE(outcome.restored);
    EXPECT_FALSE(outcome.applied);
    // Whichever way the run ended, the box is back to the base job, including CH 1's blend and
    // pattern.
    expectBoxShows(base);
  }
}

TEST_F(AlignmentRunTest, ALayoutTheBoxCannotFillSendsNothing) {
  const struct {
    align::WallLayout layout;
    const char* problem;
  } cases[] = {
      {{{160, 240, 1760, 840}, 2, 1, 0.2, {1, 1}}, "two tiles"},
      {{{160, 240, 100, 840}, 2, 1, 0.2, {1, 2}}, "wall"},
  };
  for (const auto& c : cases) {
    // Cleared first so that received() covers only this run: an empty list means the refused
    // layout sent nothing at all, yet the outcome still counts as restored.
    h.box.clearReceived();
    AlignmentSettings settings = twoByOne();
    settings.layout = c.layout;
    const AlignmentOutcome outcome = align(camera, settings);
    EXPECT_NE(outcome.problem.find(c.problem), std::string::npos) << outcome.problem;
    EXPECT_TRUE(outcome.restored);
    EXPECT_TRUE(h.box.received().empty());
  }
}

TEST(PointLattice, TakesCountsThatFallOnGridLines) {
  EXPECT_EQ(latticePoints(parsePointLattice("9x9").value()).size(), 81u);
  const auto every = latticePoints(parsePointLattice("17x17").value());
  EXPECT_EQ(every.size(), 289u);
  const auto three = latticePoints(parsePointLattice("3x2").value());
  // Counts must divide the 17 grid lines (0 to 16) evenly: 3 columns step by 16 / 2 = 8, 2 rows by
  // 16 / 1 = 16; points run along a row before moving to the next.
  EXPECT_EQ(three, (std::vector<warp::CursorPosition>{
                       {0, 0}, {8, 0}, {16, 0}, {0, 16}, {8, 16}, {16, 16}}));
  // Refused: a single count, 4 (16 / 3 is not whole), an empty side, 1, 33 (more than 17 lines),
  // three counts and a negative one.
  for (const char* bad : {"9", "4x4", "9x", "x9", "1x1", "33x9", "9x9x9", "-9x9"}) {
    EXPECT_FALSE(parsePointLattice(bad).ok()) << bad;
  }
}

}  // namespace
}  // namespace korvel2::alignment
