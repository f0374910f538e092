// The camera korvel2-cli align looks through: a real one (V4L2), or one simulated from a scene
// file, looking at the virtual box's output or, on real hardware, at a mirror of the reports
// the program sent. Everything that can fail is done when it is opened, before the box is
// touched.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "align/camera.h"
#include "link/report_observer.h"

namespace korvel2::sim {
class VirtualBox;
}

namespace korvel2::tools {

class AlignCamera {
 public:
  // Reads the scene; empty with a one-line problem naming the file.
  static std::unique_ptr<AlignCamera> openScene(const std::filesystem::path& scene, bool virtualBox,
                                                std::string& problem);
  // Opens a V4L2 camera, asking for 1920 x 1080 pictures; empty with a one-line problem.
  static std::unique_ptr<AlignCamera> openDevice(const std::filesystem::path& device,
                                                 std::string& problem);
  ~AlignCamera();

  // To be told of every report the session's link carries: given to the session before it
  // connects. None when the camera reads the virtual box itself.
  link::ReportObserver* observer();
  // The camera, once the box is connected; `box` is the session's virtual box (none on the
  // hardware). Stays valid as long as this object.
  align::Camera& camera(const sim::VirtualBox* box);

 private:
  struct Parts;
  explicit AlignCamera(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};

}  // namespace korvel2::tools
