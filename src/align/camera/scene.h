// A scene for the simulated camera: the camera (size, lens, blur, noise, ambient light) and
// where each channel's projector lands in its picture, read from a JSON file:
//
//   {"camera": {"width": 1920, "height": 1080, "k1": 0.0, "blur_px": 1.0, "noise": 2.0,
//               "ambient": 10, "seed": 1},
//    "channels": [{"channel": 1, "homography": [[a, b, c], [d, e, f], [g, h, i]]}, ...]}
//
// Positions are pixel indices in both pictures. A homography maps output pixel (x, y, 1) (the
// pixel's centre) to the undistorted camera pixel u; the lens then moves it to
// c + (u - c)(1 + k1 r^2), with c the picture's centre and r = |u - c| over half the picture's
// diagonal. docs/align.md describes every field and its range.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "align/homography.h"
#include "warp/warp_status.h"

namespace korvel2::align {

struct SceneCamera {
  int width = 0;
  int height = 0;
  double k1 = 0.0;         // radial distortion
  double blurPx = 0.0;     // sigma of the Gaussian blur, camera pixels
  double noise = 0.0;      // sigma of the Gaussian noise, grey levels
  double ambient = 0.0;    // light added everywhere, grey levels
  std::uint64_t seed = 1;  // of the noise
};

struct SceneChannel {
  int channel = 1;  // 1..4, as the user counts them
  Homography homography = Homography::Identity();
};

struct Scene {
  SceneCamera camera;
  std::vector<SceneChannel> channels;
};

// Reads a scene; a malformed one is refused with a message naming the field at fault
// (such as "channels[1].homography").
warp::WarpResult<Scene> parseScene(std::string_view json);
warp::WarpResult<Scene> readSceneFile(const std::filesystem::path& path);

}  // namespace korvel2::align
