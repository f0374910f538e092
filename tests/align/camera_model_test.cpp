#include "align/camera_model.h"

#include <gtest/gtest.h>

#include "synthetic_scene.h"

namespace korvel2::align {
namespace {

const std::vector<int> kNineLines{0, 2, 4, 6, 8, 10, 12, 14, 16};

TEST(CameraModelFit, RefinementRemovesTheLensThatTheDirectFitCannotSee) {
  struct Case {
    int columns, rows;
    double tilt, k1;
    FitMethod method;
    double maxRms;      // camera pixels; the noise alone gives about 0.28
    double minRms;      // the direct fit must visibly suffer from a strong lens
  };
  const Case cases[] = {
      {2, 1, 0.0, 0.0, FitMethod::DirectLinear, 0.35, 0.0},
      {2, 1, 0.0, 0.0, FitMethod::Refined, 0.35, 0.0},
      {2, 2, 20.0, 0.05, FitMethod::DirectLinear, 1e9, 1.0},
      {2, 2, 20.0, 0.05, FitMethod::Refined, 0.35, 0.0},
      {2, 1, 15.0, -0.04, FitMethod::Refined, 0.35, 0.0},
  };
  for (const Case& c : cases) {
    const testing::Scene scene = testing::makeScene(c.columns, c.rows, 0.15, c.tilt, c.k1);
    std::mt19937 random(3);
    const auto sightings = testing::sightScene(scene, kNineLines, 0.2, random);
    auto fit = fitCameraModel(sightings, scene.cameraWidth, scene.cameraHeight, c.method);
    ASSERT_TRUE(fit) << fit.message();
    const CameraFit& f = fit.value();
    SCOPED_TRACE(::testing::Message() << c.columns << "x" << c.rows << " tilt " << c.tilt
                                      << " k1 " << c.k1 << " rms " << f.rmsResidual);
    EXPECT_LE(f.rmsResidual, c.maxRms);
    EXPECT_GE(f.rmsResidual, c.minRms);
    if (c.method == FitMethod::Refined) {
      EXPECT_NEAR(f.model.lens.k1(), c.k1, 0.003);
      // The model must agree with the scene all over each channel's frame, not only at the
      // points it saw: compare the output frame's corners (beyond the outermost cursors)
      // and centre.
      for (const testing::SceneChannel& channel : scene.channels) {
        for (const Eigen::Vector2d& p : {Eigen::Vector2d(0, 0), Eigen::Vector2d(1919, 0),
                                        Eigen::Vector2d(0, 1079), Eigen::Vector2d(960, 540)}) {
          const Eigen::Vector2d truth = applyHomography(channel.outputToCamera, p);
          const Eigen::Vector2d fitted = applyHomography(f.model.outputToCamera.at(channel.channel), p);
          EXPECT_LT((truth - fitted).norm(), 0.5) << "channel " << channel.channel;
        }
      }
    }
  }
}

TEST(CameraModelFit, RefusesChannelsSeenTooLittle) {
  const testing::Scene scene = testing::makeScene(2, 1, 0.1, 10.0, 0.0);
  std::mt19937 random(5);
  auto threePoints = testing::sightScene(scene, {0, 16}, 0.0, random);
  threePoints.erase(threePoints.begin());  // channel 1 keeps three points
  auto fit = fitCameraModel(threePoints, 1920, 1080);
  ASSERT_FALSE(fit);
  EXPECT_NE(fit.message().find("channel 1"), std::string::npos) << fit.message();

  std::vector<CursorSighting> oneLine;
  for (const auto& s : testing::sightScene(scene, kNineLines, 0.0, random)) {
    if (s.point.row == 8) oneLine.push_back(s);
  }
  fit = fitCameraModel(oneLine, 1920, 1080);
  ASSERT_FALSE(fit);
  EXPECT_NE(fit.message().find("one line"), std::string::npos) << fit.message();

  EXPECT_FALSE(fitCameraModel({}, 1920, 1080));
}

TEST(LensDistortion, UndistortInvertsDistort) {
  for (const double k1 : {-0.08, 0.0, 0.05, 0.2}) {
    const LensDistortion lens(1920, 1080, k1);
    for (const Eigen::Vector2d& u : {Eigen::Vector2d(0, 0), Eigen::Vector2d(1919, 1079),
                                    Eigen::Vector2d(959.5, 539.5), Eigen::Vector2d(300, 900)}) {
      EXPECT_LT((lens.undistort(lens.distort(u)) - u).norm(), 1e-9) << k1;
    }
  }
  // The picture's first pixel lies almost one half diagonal from the centre (960, 540) and
  // moves outward by k1 r^2 of its distance.
  const LensDistortion lens(1921, 1081, 0.05);
  const double r = std::hypot(960.0, 540.0) / (std::hypot(1921.0, 1081.0) / 2.0);
  const Eigen::Vector2d expected = Eigen::Vector2d(960, 540) - Eigen::Vector2d(960, 540) * (1 + 0.05 * r * r);
  EXPECT_LT((lens.distort({0, 0}) - expected).norm(), 1e-9);
}

}  // namespace
}  // namespace korvel2::align
