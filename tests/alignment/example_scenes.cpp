/*
 * Loads the example scenes kept under examples/align in the source tree and builds from them
 * either a simulated camera looking at a box's output or one channel's homography. A scene that
 * cannot be read throws std::runtime_error with the reader's message, so a test fails at once
 * instead of working with an empty scene.
 */
#include "example_scenes.h"

#include <filesystem>
#include <stdexcept>

#include "align/camera/scene.h"
#include "align/camera/simulated_camera.h"

namespace korvel2::alignment::testing {

namespace {

align::Scene readExampleScene(const std::string& name) {
  auto scene =
      align::readSceneFile(std::filesystem::path(KORVEL2_SOURCE_DIR) / "examples" / "align" / name);
  if (!scene) {
    throw std::runtime_error(scene.message());
  }
  return scene.value();
}

}  // namespace

std::unique_ptr<align::Camera> exampleCamera(const std::string& name,
                                             const view::BoxOutputSource& box) {
  return std::make_unique<align::SimulatedCamera>(readExampleScene(name), box);
}

Eigen::Matrix3d exampleHomography(const std::string& name, int channel) {
  // The scene file is read again on every call; the first entry whose channel matches is returned,
  // and no match throws naming the file and channel.
  for (const align::SceneChannel& entry : readExampleScene(name).channels) {
    if (entry.channel != channel) {
      continue;
    }
    return entry.homography;
  }
  throw std::runtime_error(name + " has no channel " + std::to_string(channel));
}

}  // namespace korvel2::alignment::testing
