#include "align_camera.h"

#include <optional>
#include <stdexcept>

#include "align/camera/scene.h"
#include "align/camera/simulated_camera.h"
#include "align/camera/v4l2_camera.h"
#include "sim/virtual_box.h"
#include "view/box_output_source.h"

namespace korvel2::tools {

struct AlignCamera::Parts {
  // The scene of a simulated camera; none for a real one.
  align::Scene scene;
  // What the simulated camera looks at.
  std::unique_ptr<view::BoxOutputSource> boxOutput;
  std::unique_ptr<align::Camera> camera;
};

AlignCamera::AlignCamera(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

AlignCamera::~AlignCamera() = default;

std::unique_ptr<AlignCamera> AlignCamera::openScene(const std::filesystem::path& scene,
                                                    bool virtualBox, std::string& problem) {
  auto read = align::readSceneFile(scene);
  if (!read) {
    problem = read.message();
    return nullptr;
  }
  auto parts = std::make_unique<Parts>();
  parts->scene = std::move(read.value());
  if (!virtualBox) {
    // Real hardware shows nothing the program can read back: the camera looks at what was sent.
    parts->boxOutput = view::mirroredBoxOutput();
  }
  return std::unique_ptr<AlignCamera>(new AlignCamera(std::move(parts)));
}

std::unique_ptr<AlignCamera> AlignCamera::openDevice(const std::filesystem::path& device,
                                                     std::string& problem) {
  // The size the example walls and the simulated camera use; the driver gives the nearest it
  // has, and the alignment works in whatever size that is.
  constexpr int kWantedWidth = 1920;
  constexpr int kWantedHeight = 1080;
  auto opened = align::openV4l2Camera(device, kWantedWidth, kWantedHeight);
  if (!opened) {
    problem = opened.message();
    return nullptr;
  }
  auto parts = std::make_unique<Parts>();
  parts->camera = std::move(opened.value());
  return std::unique_ptr<AlignCamera>(new AlignCamera(std::move(parts)));
}

link::ReportObserver* AlignCamera::observer() {
  return parts_->boxOutput.get();
}

align::Camera& AlignCamera::camera(const sim::VirtualBox* box) {
  if (!parts_->camera) {
    if (!parts_->boxOutput) {
      if (box == nullptr) {
        throw std::logic_error("a simulated camera of the virtual box needs the virtual box");
      }
      parts_->boxOutput = view::virtualBoxOutput(*box);
    }
    parts_->camera = std::make_unique<align::SimulatedCamera>(parts_->scene, *parts_->boxOutput);
  }
  return *parts_->camera;
}

}  // namespace korvel2::tools
