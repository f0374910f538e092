// The example walls of examples/align as the alignment tests use them: a simulated camera
// looking at the box through a scene, and the scene's own homographies, from which the tests
// work out exactly where each grid point belongs.
#pragma once

#include <Eigen/Core>
#include <memory>
#include <string>

#include "align/camera.h"
#include "view/box_output_source.h"

namespace korvel2::alignment::testing {

// The simulated camera of the example scene `name` ("wall-2x1.json"), looking at `box`.
std::unique_ptr<align::Camera> exampleCamera(const std::string& name,
                                             const view::BoxOutputSource& box);

// The scene's homography of `channel`: output pixel to undistorted camera pixel.
Eigen::Matrix3d exampleHomography(const std::string& name, int channel);

}  // namespace korvel2::alignment::testing
