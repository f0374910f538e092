// The whole alignment on synthetic sightings: a known wall seen through known homographies and
// lens, fitted, solved, and the built final grid compared with the scene's exact answer.
#include <gtest/gtest.h>

#include "align/camera_model.h"
#include "align/verification.h"
#include "align/wall_solve.h"
#include "job/job_state.h"
#include "synthetic_scene.h"

namespace korvel2::align {
namespace {

const std::vector<int> kNineLines{0, 2, 4, 6, 8, 10, 12, 14, 16};

job::Job boxJob(const testing::Scene& scene) {
  job::Job job;
  for (const testing::SceneChannel& channel : scene.channels) {
    job::ChannelJob c;
    c.channel = channel.channel;
    c.warp.OutputWidth = channel.frame.width;
    c.warp.OutputHeight = channel.frame.height;
    c.picture.EdgeLeftShift = 40;  // the solve puts every shift back to 0
    c.picture.ColorGainR = 61;     // and leaves what it does not align alone
    job.channels.push_back(c);
  }
  return job;
}

struct GridError {
  double max = 0.0;
  double rms = 0.0;
};

// Every control point of every channel's final grid against the scene's exact inverse of its
// tile target.
GridError finalGridError(const testing::Scene& scene, const job::Job& solved) {
  const auto tiles = wallTiles(scene.layout);
  double squares = 0.0;
  int count = 0;
  GridError error;
  for (const testing::SceneChannel& channel : scene.channels) {
    const job::ChannelJob* built = nullptr;
    for (const auto& c : solved.channels) {
      if (c.channel == channel.channel)
        built = &c;
    }
    const WallTile& tile = *tileOfChannel(tiles, channel.channel);
    for (int k = 0; k < warp::kGridLines; ++k) {
      for (int j = 0; j < warp::kGridLines; ++j) {
        const Eigen::Vector2d target = tileTarget(
            tile, channel.frame, Eigen::Vector2d(channel.frame.columnX[k], channel.frame.rowY[j]));
        const Eigen::Vector2d ideal = channel.outputAt(target);
        const warp::GridPoint p = built->finalGrid[k][j];
        const double d = (Eigen::Vector2d(p.x, p.y) - ideal).norm();
        error.max = std::max(error.max, d);
        squares += d * d;
        ++count;
      }
    }
  }
  error.rms = std::sqrt(squares / count);
  return error;
}

TEST(WallAlignment, FinalGridLandsWhereTheSceneWantsIt) {
  struct Case {
    int columns, rows;
    double tilt, k1;
    FitMethod method;
    bool withinTolerance;
  };
  const Case cases[] = {
      {2, 1, 0.0, 0.0, FitMethod::Refined, true},
      {2, 1, 20.0, 0.05, FitMethod::Refined, true},
      {2, 2, 20.0, 0.05, FitMethod::Refined, true},
      {2, 2, 12.0, -0.03, FitMethod::Refined, true},
      // Without the refinement the lens bends the wall by pixels.
      {2, 2, 20.0, 0.05, FitMethod::DirectLinear, false},
  };
  for (const Case& c : cases) {
    const testing::Scene scene = testing::makeScene(c.columns, c.rows, 0.15, c.tilt, c.k1);
    std::mt19937 random(21);
    const auto sightings = testing::sightScene(scene, kNineLines, 0.2, random);
    auto fit = fitCameraModel(sightings, scene.cameraWidth, scene.cameraHeight, c.method);
    ASSERT_TRUE(fit) << fit.message();
    auto solved = solveWall(fit.value().model, scene.layout, boxJob(scene));
    ASSERT_TRUE(solved) << solved.message();
    const GridError error = finalGridError(scene, solved.value().job);
    SCOPED_TRACE(::testing::Message() << c.columns << "x" << c.rows << " tilt " << c.tilt << " k1 "
                                      << c.k1 << ": max " << error.max << " rms " << error.rms);
    if (c.withinTolerance) {
      EXPECT_LE(error.max, 1.25);
      EXPECT_LE(error.rms, 0.6);
      for (const ChannelSolution& channel : solved.value().channels) {
        EXPECT_TRUE(channel.notes.empty()) << channel.notes.front();
        EXPECT_LE(channel.largestGridError, 0.75);  // the model's own target, rounded
      }
    } else {
      EXPECT_GT(error.max, 1.25);
    }
  }
}

TEST(WallAlignment, ACurvedScreenIsFollowedOnlyWhereItsPointsShowOne) {
  testing::Scene scene = testing::makeScene(2, 1, 0.15, 10.0, 0.02);
  std::mt19937 random(5);
  const auto flatSightings = testing::sightScene(scene, kNineLines, 0.2, random);
  // CH 1's screen sags: 9 camera pixels in the middle of the picture, none at its sides.
  scene.channels[0].screen = [](const Eigen::Vector2d& output) {
    const double across = output.x() / 960.0 - 1.0;
    return Eigen::Vector2d(0.0, 9.0 * (1.0 - across * across));
  };
  const auto curvedSightings = testing::sightScene(scene, kNineLines, 0.2, random);

  auto flat = fitCameraModel(flatSightings, scene.cameraWidth, scene.cameraHeight);
  ASSERT_TRUE(flat) << flat.message();
  EXPECT_TRUE(flat.value().model.screenShape.empty()) << "noise alone is no curve";

  auto curved = fitCameraModel(curvedSightings, scene.cameraWidth, scene.cameraHeight);
  ASSERT_TRUE(curved) << curved.message();
  const CameraModel& model = curved.value().model;
  ASSERT_EQ(model.screenShape.size(), 1u);
  EXPECT_TRUE(model.screenShape.contains(1));
  EXPECT_LT(curved.value().rmsResidual, 0.35);

  auto solved = solveWall(model, scene.layout, boxJob(scene));
  ASSERT_TRUE(solved) << solved.message();
  const GridError error = finalGridError(scene, solved.value().job);
  EXPECT_LE(error.max, 1.25);
  EXPECT_LE(error.rms, 0.6);

  // The same model taken as flat misses the sag by pixels.
  CameraModel asFlat = model;
  asFlat.screenShape.clear();
  auto missed = solveWall(asFlat, scene.layout, boxJob(scene));
  ASSERT_TRUE(missed) << missed.message();
  EXPECT_GT(finalGridError(scene, missed.value().job).max, 2.0);
}

TEST(WallAlignment, SolvedJobBlendsOverlapsAndKeepsTheRest) {
  const testing::Scene scene = testing::makeScene(2, 2, 0.15, 10.0, 0.0);
  std::mt19937 random(1);
  auto fit = fitCameraModel(testing::sightScene(scene, kNineLines, 0.0, random), 1920, 1080);
  ASSERT_TRUE(fit);
  auto solved = solveWall(fit.value().model, scene.layout, boxJob(scene));
  ASSERT_TRUE(solved) << solved.message();
  const auto& channels = solved.value().job.channels;
  ASSERT_EQ(channels.size(), 4u);
  // Tiles row by row: 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right.
  const int left[] = {0, 288, 0, 288};
  const int right[] = {288, 0, 288, 0};
  const int top[] = {0, 0, 162, 162};
  const int bottom[] = {162, 162, 0, 0};
  for (std::size_t i = 0; i < 4; ++i) {
    const job::ChannelJob& c = channels[i];
    EXPECT_EQ(c.warp.GridMode, 6);
    EXPECT_EQ(c.picture.EdgeLeft, left[i]) << c.channel;
    EXPECT_EQ(c.picture.EdgeRight, right[i]) << c.channel;
    EXPECT_EQ(c.picture.EdgeTop, top[i]) << c.channel;
    EXPECT_EQ(c.picture.EdgeBottom, bottom[i]) << c.channel;
    EXPECT_EQ(c.picture.EdgeLeftShift, 0);
    EXPECT_EQ(c.picture.ColorGainR, 61);
    // The kept final grid is the one the offsets build to.
    EXPECT_EQ(c.finalGrid, job::buildChannel(c).value().finalGrid);
  }
}

TEST(WallAlignment, ReportsWhatTheBoxCannotDo) {
  // Half-tile overlaps want 960-pixel blends (the box takes up to 800), and a wall larger
  // than the pictures leaves the tiles' edges unlit.
  testing::Scene scene = testing::makeScene(2, 1, 0.5, 0.0, 0.0);
  std::mt19937 random(1);
  auto fit = fitCameraModel(testing::sightScene(scene, kNineLines, 0.0, random), 1920, 1080);
  ASSERT_TRUE(fit);
  WallLayout larger = scene.layout;
  larger.wall = {100, 60, 1820, 1020};
  auto solved = solveWall(fit.value().model, larger, boxJob(scene));
  ASSERT_TRUE(solved) << solved.message();
  const ChannelSolution& first = solved.value().channels.front();
  EXPECT_EQ(solved.value().job.channels.front().picture.EdgeRight, 800);
  const auto mentions = [&](const std::string& words) {
    for (const auto& note : first.notes) {
      if (note.find(words) != std::string::npos)
        return true;
    }
    return false;
  };
  EXPECT_TRUE(mentions("right blend would be 960")) << ::testing::PrintToString(first.notes);
  EXPECT_TRUE(mentions("does not reach the left edge")) << ::testing::PrintToString(first.notes);

  WallLayout unseen = scene.layout;
  unseen.tileChannels = {1, 3};
  job::Job withThree = boxJob(scene);
  withThree.channels.push_back(withThree.channels.back());
  withThree.channels.back().channel = 3;
  auto refused = solveWall(fit.value().model, unseen, withThree);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.message().find("channel 3"), std::string::npos) << refused.message();
}

TEST(WallAlignment, VerificationMeasuresEachCursorAgainstItsTarget) {
  const testing::Scene scene = testing::makeScene(2, 1, 0.15, 15.0, 0.04);
  std::mt19937 random(2);
  auto fit = fitCameraModel(testing::sightScene(scene, kNineLines, 0.0, random), 1920, 1080);
  ASSERT_TRUE(fit);
  const CameraModel& model = fit.value().model;
  auto solved = solveWall(model, scene.layout, boxJob(scene));
  ASSERT_TRUE(solved);

  // A second capture where channel 1's cursors sit exactly on target and channel 2's are all
  // seen 3 camera pixels to the right.
  const auto tiles = wallTiles(scene.layout);
  std::vector<CursorSighting> second;
  for (const testing::SceneChannel& channel : scene.channels) {
    for (const int k : {0, 8, 16}) {
      for (const int j : {0, 8, 16}) {
        CursorSighting s;
        s.channel = channel.channel;
        s.point = {k, j};
        s.reference = cursorReferencePoint(channel.frame, s.point);
        s.camera = model.lens.distort(
            tileTarget(*tileOfChannel(tiles, channel.channel), channel.frame, s.reference));
        if (channel.channel == 2)
          s.camera.x() += 3.0;
        second.push_back(s);
      }
    }
  }
  auto report = verifyWall(model, scene.layout, solved.value().job, second);
  ASSERT_TRUE(report) << report.message();
  ASSERT_EQ(report.value().points.size(), 18u);
  for (const PointResidual& p : report.value().points) {
    if (p.channel == 1) {
      EXPECT_LT(p.cameraPixels, 1e-6);
      EXPECT_LT(p.outputPixels, 1e-6);
    } else {
      EXPECT_NEAR(p.cameraPixels, 3.0, 1e-9);
      // A camera pixel covers about two output pixels in this scene.
      EXPECT_GT(p.outputPixels, 3.0);
      EXPECT_LT(p.outputPixels, 12.0);
    }
  }
  EXPECT_NEAR(report.value().maxCameraPixels, 3.0, 1e-9);
}

}  // namespace
}  // namespace korvel2::align
