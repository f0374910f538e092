/*
 * Tests the way between the window's three models and a Job. captureJob and captureChannel read
 * the warp model, the picture settings and the uniformity tables into channel jobs. applyJob
 * writes them back for the channels in the box's mask, reporting which channels were applied and
 * which were left out. buildChannel makes a channel's tables from its job alone. WindowModels
 * gathers the three models, and editChannel gives a channel edits that differ by `amount`, so that
 * channels and round trips can be told apart.
 */
#include "job/job_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "job/job_file.h"

namespace korvel2::job {
namespace {

// What the window holds: the warp of the four channels, their picture values and uniformity
// tables, as right after connecting to a box with the channels of `mask` at 1920 x 1080.
struct WindowModels {
  // Bit ch of `mask` stands for channel index ch, which is CH ch + 1. Only those channels get a
  // 1920 x 1080 output and initial uniformity tables.
  explicit WindowModels(std::uint32_t mask) {
    for (int ch = 0; ch < warp::kChannelCount; ++ch) {
      if ((mask & (1u << ch)) != 0) {
        EXPECT_TRUE(warp.SetOutputResolution(ch, 1920, 1080).ok());
        uniformity.InitUniformity(ch);
      }
    }
  }
  warp::WarpModel warp;
  adjust::PictureSettings pictures{};
  adjust::UniformityTables uniformity;

  // Compares channels, pictures and every gain and bias table. The warp model's FinalGrid and
  // XTable are not part of this comparison.
  bool operator==(const WindowModels& other) const {
    return warp.channels == other.warp.channels && pictures == other.pictures &&
           uniformity.allGainTables() == other.uniformity.allGainTables() &&
           uniformity.allBiasTables() == other.uniformity.allBiasTables();
  }
};

// Edits on channel `ch` as a technician makes them: a mode with a moved point, a moved corner,
// a step and pattern, blend, curve and wall values, a uniformity node.
void editChannel(WindowModels& window, int ch, int amount) {
  warp::WarpModel& model = window.warp;
  // Mode 2 is selected before its point is moved. RenewGrid runs after the point and the corner
  // have moved.
  model.selectGridMode(ch, 2);
  model.channel(ch).GridOffset[8][4] = {amount, -amount};
  model.channel(ch).WarpCornerOffset[1] = {-2 * amount, amount};
  model.RenewGrid(ch);
  model.channel(ch).AdjustStep = 2;
  model.channel(ch).PatternIndex = 6;
  adjust::ChannelPicture& picture = window.pictures[static_cast<std::size_t>(ch)];
  picture.EdgeRight = 100 + amount;
  picture.GammaBias = 15;
  picture.VZoom = 4;
  picture.VPan = 3;
  picture.UniEnable = 1;
  // The edited gain and bias nodes carry `amount`, so each channel's tables differ.
  window.uniformity.UniGainTable(ch)[33] = 9000 + amount;
  window.uniformity.UniBiasTable(ch)[639] = -amount;
}

TEST(JobState, CapturedJobGoesThroughAFileAndRestoresTheWindow) {
  WindowModels window(0b1111);
  editChannel(window, 0, 10);
  editChannel(window, 2, 25);
  // All four channels are captured, with no firmware and a fixed saved time.
  const Job job = captureJob(window.warp, window.pictures, window.uniformity, 0b1111, "TVX-7",
                             std::nullopt, "2026-12-16T23:59:22Z");
  ASSERT_EQ(job.channels.size(), 4u);

  const warp::WarpResult<Job> read = parseJob(formatJob(job));
  ASSERT_TRUE(read.ok()) << read.message();
  EXPECT_EQ(read.value(), job);

  WindowModels restored(0b1111);
  const warp::WarpResult<AppliedJob> applied =
      applyJob(read.value(), 0b1111, restored.warp, restored.pictures, restored.uniformity);
  ASSERT_TRUE(applied.ok()) << applied.message();
  // Channels are reported by their numbers from 1.
  EXPECT_EQ(applied.value().applied, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(applied.value().leftOut.empty());
  for (int ch = 0; ch < warp::kChannelCount; ++ch) {
    SCOPED_TRACE(ch);
    // A load builds every channel, which completes the grid's positions in its mode.
    ASSERT_TRUE(window.warp.BuildWarpTables(ch).ok());
    const warp::ChannelWarp& was = window.warp.channel(ch);
    const warp::ChannelWarp& is = restored.warp.channel(ch);
    EXPECT_EQ(is.GridMode, was.GridMode);
    EXPECT_TRUE(is.GridOffset == was.GridOffset);
    EXPECT_TRUE(is.GridPos == was.GridPos);
    EXPECT_TRUE(is.WarpCornerPos == was.WarpCornerPos);
    EXPECT_EQ(is.AdjustStep, was.AdjustStep);
    EXPECT_EQ(is.PatternIndex, was.PatternIndex);
  }
  EXPECT_EQ(restored.pictures, window.pictures);
  EXPECT_TRUE(restored.uniformity.allGainTables() == window.uniformity.allGainTables());
  EXPECT_TRUE(restored.uniformity.allBiasTables() == window.uniformity.allBiasTables());
}

// The final grid is a build of the channel's state, made without touching the window's
// FinalGrid or tables: for a channel never built it is the default grid, for a moved corner the
// keystone's positions.
TEST(JobState, FinalGridIsABuildOfTheSavedStateOnACopy) {
  // Sets up CH 1 and CH 2. Only CH 2, at index 1, has corner 3 moved.
  WindowModels window(0b0011);
  window.warp.channel(1).WarpCornerOffset[3] = {-40, -30};
  window.warp.RenewGrid(1);
  // A copy is kept to show later that capturing changed nothing in the window's model.
  const warp::WarpModel before = window.warp;

  const ChannelJob fresh = captureChannel(window.warp, 0, window.pictures[0], window.uniformity);
  EXPECT_TRUE(fresh.finalGrid == window.warp.channel(0).GridPos);
  EXPECT_EQ(fresh.finalGrid[16][16], (warp::GridPoint{1920, 1080}));
  // Default grid spacing is 1920 / 16 = 120 by 1080 / 16 = 67.5, so column 4, row 8 lies at 480,
  // 540.
  EXPECT_EQ(fresh.finalGrid[4][8], (warp::GridPoint{480, 540}));

  const ChannelJob moved = captureChannel(window.warp, 1, window.pictures[1], window.uniformity);
  // The corner at 1920, 1080 moved by (-40, -30) gives 1880, 1050.
  EXPECT_EQ(moved.finalGrid[16][16], (warp::GridPoint{1880, 1050}));
  EXPECT_EQ(moved.finalGrid[0][0], (warp::GridPoint{0, 0}));

  EXPECT_TRUE(window.warp.FinalGrid == before.FinalGrid);
  EXPECT_TRUE(window.warp.XTable == before.XTable);
}

TEST(JobState, BuildChannelGivesTheTablesTheWindowBuilds) {
  // Only index 2, CH 3, is set up.
  WindowModels window(0b0100);
  editChannel(window, 2, 30);
  const ChannelJob channel =
      captureChannel(window.warp, 2, window.pictures[2], window.uniformity);
  // The window builds after the capture, so the built tables are compared with its own build.
  ASSERT_TRUE(window.warp.BuildWarpTables(2).ok());

  const warp::WarpResult<BuiltChannel> built = buildChannel(channel);
  ASSERT_TRUE(built.ok()) << built.message();
  EXPECT_EQ(built.value().channel, 3);
  EXPECT_EQ(built.value().outputWidth, 1920);
  EXPECT_EQ(built.value().outputHeight, 1080);
  EXPECT_TRUE(built.value().xTable == window.warp.XTable);
  EXPECT_TRUE(built.value().yTable == window.warp.YTable);
  EXPECT_TRUE(built.value().finalGrid == window.warp.FinalGrid);
}

TEST(JobState, JobForMoreChannelsLoadsWhatTheBoxHasAndSaysWhatNot) {
  WindowModels fourChannels(0b1111);
  for (int ch = 0; ch < warp::kChannelCount; ++ch) {
    editChannel(fourChannels, ch, 5 + ch);
  }
  const Job job = captureJob(fourChannels.warp, fourChannels.pictures, fourChannels.uniformity,
                             0b1111, "", 3, currentUtcTime());

  WindowModels twoChannels(0b0011);
  // This undo entry must still be there after the job is applied.
  twoChannels.warp.channel(0).UndoStack.push({2, 8, 4, 1, 1});
  const WindowModels before = twoChannels;
  const warp::WarpResult<AppliedJob> applied = applyJob(
      job, 0b0011, twoChannels.warp, twoChannels.pictures, twoChannels.uniformity);
  ASSERT_TRUE(applied.ok()) << applied.message();
  EXPECT_EQ(applied.value().applied, (std::vector<int>{1, 2}));
  // The box has only CH 1 and CH 2, so CH 3 and CH 4 are reported as left out.
  EXPECT_EQ(applied.value().leftOut, (std::vector<int>{3, 4}));
  EXPECT_TRUE(twoChannels.warp.channel(1).GridOffset == fourChannels.warp.channel(1).GridOffset);
  EXPECT_EQ(twoChannels.pictures[1], fourChannels.pictures[1]);
  EXPECT_EQ(twoChannels.warp.channel(0).UndoStack, before.warp.channel(0).UndoStack)
      << "undo history survives";
  // Indices 2 and 3, outside the mask, must be exactly as before.
  for (int ch : {2, 3}) {
    EXPECT_TRUE(twoChannels.warp.channel(ch) == before.warp.channel(ch));
    EXPECT_EQ(twoChannels.pictures[static_cast<std::size_t>(ch)],
              before.pictures[static_cast<std::size_t>(ch)]);
  }
  EXPECT_TRUE(twoChannels.uniformity.UniGainTable(2) == before.uniformity.UniGainTable(2));
}

TEST(JobState, RefusedJobChangesNothing) {
  WindowModels window(0b0011);
  editChannel(window, 1, 12);
  Job job = captureJob(window.warp, window.pictures, window.uniformity, 0b0011, "", 3, "");
  Job unbuildable = job;
  // In 17 x 17 every point is a knot: a point on its neighbour's line cannot be followed.
  unbuildable.channels[1].warp.GridMode = 6;
  unbuildable.channels[1].warp.GridOffset[1][4] = {-120, 0};
  Job outOfRange = job;
  outOfRange.channels[0].picture.HPan = 1;  // beyond its zoom of 0
  Job elsewhere = job;
  // The first channel is dropped and the remaining one renumbered to CH 4, so the job holds none
  // of the mask's channels.
  elsewhere.channels.erase(elsewhere.channels.begin(), elsewhere.channels.begin() + 1);
  elsewhere.channels[0].channel = 4;

  const struct {
    const Job& job;
    const char* message;
  } cases[] = {
      {unbuildable, "the warp for CH 2 cannot be built"},
      {outOfRange, "CH 1: video_wall.pan_h is outside what the box takes"},
      {elsewhere, "none of the box's channels"},
  };
  WindowModels target(0b0011);
  const WindowModels before = target;
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.message);
    const warp::WarpResult<AppliedJob> applied =
        applyJob(bad.job, 0b0011, target.warp, target.pictures, target.uniformity);
    ASSERT_FALSE(applied.ok());
    EXPECT_NE(applied.message().find(bad.message), std::string::npos) << applied.message();
    // Each refusal leaves every model exactly as it was before the call.
    EXPECT_TRUE(target == before);
  }
}

TEST(JobState, CurrentTimeIsIsoUtc) {
  // The time reads as date T time Z, with a year from 2000 to 2099.
  EXPECT_TRUE(std::regex_match(currentUtcTime(),
                               std::regex(R"(20\d\d-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
}

}  // namespace
}  // namespace korvel2::job
