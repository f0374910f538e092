// Synthetic camera data for the alignment tests: a blurred, noisy cursor drawn at a known
// sub-pixel place, and walls of channels seen through known homographies and a known lens.
#pragma once

#include <functional>

#include <cmath>
#include <random>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "align/camera.h"
#include "align/channel_geometry.h"
#include "align/cursor_reference.h"
#include "align/cursor_sighting.h"
#include "align/homography.h"
#include "align/lens_distortion.h"
#include "align/wall_layout.h"

namespace korvel2::align::testing {

struct CursorLook {
  double halfSize = 6.0;    // camera pixels from the centre to the outline's outer edge
  double line = 1.5;        // the outline's width in camera pixels
  double blur = 1.0;        // Gaussian sigma in camera pixels
  double brightness = 150;  // grey levels the cursor adds
  double noise = 2.0;       // Gaussian sigma in grey levels, per frame
  int ambient = 20;
};

// A frame of ambient light and noise, with the cursor's square outline centred at `centre`
// when given (8 x 8 samples per pixel, then blurred). Pixel (x, y) covers x - 0.5 .. x + 0.5.
inline GreyImage drawFrame(int width, int height, const Eigen::Vector2d* centre,
                           const CursorLook& look, std::mt19937& random) {
  std::vector<double> light(static_cast<std::size_t>(width) * height, 0.0);
  if (centre != nullptr) {
    constexpr int kSamples = 8;
    const double inner = look.halfSize - look.line;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        int inside = 0;
        for (int sy = 0; sy < kSamples; ++sy) {
          for (int sx = 0; sx < kSamples; ++sx) {
            const double dx = std::abs(x - 0.5 + (sx + 0.5) / kSamples - centre->x());
            const double dy = std::abs(y - 0.5 + (sy + 0.5) / kSamples - centre->y());
            const bool inBox = dx <= look.halfSize && dy <= look.halfSize;
            const bool inHole = dx < inner && dy < inner;
            inside += inBox && !inHole ? 1 : 0;
          }
        }
        light[static_cast<std::size_t>(y) * width + x] =
            look.brightness * inside / double{kSamples * kSamples};
      }
    }
    // Separable Gaussian blur.
    const int radius = static_cast<int>(std::ceil(3 * look.blur));
    std::vector<double> kernel;
    double sum = 0.0;
    for (int i = -radius; i <= radius; ++i) {
      kernel.push_back(std::exp(-0.5 * i * i / (look.blur * look.blur)));
      sum += kernel.back();
    }
    for (double& k : kernel)
      k /= sum;
    std::vector<double> pass(light.size(), 0.0);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        double v = 0.0;
        for (int i = -radius; i <= radius; ++i) {
          const int xx = std::clamp(x + i, 0, width - 1);
          v += kernel[static_cast<std::size_t>(i + radius)] *
               light[static_cast<std::size_t>(y) * width + xx];
        }
        pass[static_cast<std::size_t>(y) * width + x] = v;
      }
    }
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        double v = 0.0;
        for (int i = -radius; i <= radius; ++i) {
          const int yy = std::clamp(y + i, 0, height - 1);
          v += kernel[static_cast<std::size_t>(i + radius)] *
               pass[static_cast<std::size_t>(yy) * width + x];
        }
        light[static_cast<std::size_t>(y) * width + x] = v;
      }
    }
  }
  std::normal_distribution<double> noise(0.0, look.noise);
  GreyImage image{width, height, std::vector<std::uint8_t>(light.size())};
  for (std::size_t i = 0; i < light.size(); ++i) {
    const double v = look.ambient + light[i] + noise(random);
    image.pixels[i] = static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
  }
  return image;
}

// The homography taking the unit square's corners (0,0), (1,0), (0,1), (1,1) to the four
// given points.
inline Homography squareTo(const std::array<Eigen::Vector2d, 4>& corners) {
  const std::vector<Eigen::Vector2d> square{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  return fitHomographyDlt(square, {corners.begin(), corners.end()}).value();
}

// A channel of a scene: its frame's size and how the camera's ideal picture sees it.
struct SceneChannel {
  int channel = 1;
  ChannelGeometry frame;
  Homography outputToCamera;
  // A screen that is not flat: what it adds to the homography's place of an output position,
  // in undistorted camera pixels. None for a flat screen.
  std::function<Eigen::Vector2d(const Eigen::Vector2d&)> screen;

  // Where the undistorted camera picture shows output position `output`.
  Eigen::Vector2d idealAt(const Eigen::Vector2d& output) const {
    const Eigen::Vector2d flat = applyHomography(outputToCamera, output);
    return screen ? Eigen::Vector2d(flat + screen(output)) : flat;
  }
  // The output position the undistorted camera shows at `ideal` (the screen's displacement
  // taken off by fixed-point rounds, exact to far below a thousandth of a pixel).
  Eigen::Vector2d outputAt(const Eigen::Vector2d& ideal) const {
    const Homography back = outputToCamera.inverse();
    Eigen::Vector2d output = applyHomography(back, ideal);
    for (int round = 0; screen && round < 50; ++round) {
      output = applyHomography(back, ideal - screen(output));
    }
    return output;
  }
};

struct Scene {
  int cameraWidth = 1920;
  int cameraHeight = 1080;
  LensDistortion lens;
  WallLayout layout;
  std::vector<SceneChannel> channels;
};

// A wall of columns x rows channels of 1920 x 1080, each projector's picture a little larger
// than its tile and tilted: a pure rotation of `tiltDegrees` about its vertical and horizontal
// axes (alternating in sign), which gives the keystone such a projector shows.
inline Scene makeScene(int columns, int rows, double overlap, double tiltDegrees, double k1) {
  Scene scene;
  scene.lens = LensDistortion(scene.cameraWidth, scene.cameraHeight, k1);
  scene.layout.wall = {260.0, 160.0, 1660.0, 920.0};
  scene.layout.columns = columns;
  scene.layout.rows = rows;
  scene.layout.overlap = overlap;
  scene.layout.tileChannels = defaultTileChannels(columns, rows);
  const double tilt = tiltDegrees * M_PI / 180.0;
  for (const WallTile& tile : wallTiles(scene.layout)) {
    SceneChannel channel;
    channel.channel = tile.channel;
    channel.frame = channelGeometry(1920, 1080).value();
    // Output pixels to [-1, 1]^2 (the frame's outer edges), then the rotated projector's view
    // of that square (focal length 2 in the same units), then onto the tile grown by 15 %.
    Eigen::Matrix3d toSquare = Eigen::Matrix3d::Identity();
    toSquare(0, 0) = 2.0 / 1920;
    toSquare(0, 2) = -1.0 + 1.0 / 1920;
    toSquare(1, 1) = 2.0 / 1080;
    toSquare(1, 2) = -1.0 + 1.0 / 1080;
    const double sign = (tile.column + tile.row) % 2 == 0 ? 1.0 : -1.0;
    const Eigen::Matrix3d k = Eigen::Vector3d(2.0, 2.0, 1.0).asDiagonal();
    const Eigen::Matrix3d rotation =
        (Eigen::AngleAxisd(sign * tilt, Eigen::Vector3d::UnitY()) *
         Eigen::AngleAxisd(-0.5 * sign * tilt, Eigen::Vector3d::UnitX()))
            .toRotationMatrix();
    const Eigen::Matrix3d tilted = k * rotation * k.inverse();
    // The tilted square's corners, centred on their mean and scaled so the tilted picture
    // still covers the tile grown by 15 % (its nearest corner reaches the grown tile's corner).
    std::array<Eigen::Vector2d, 4> corners;
    const std::array<Eigen::Vector2d, 4> square{{{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}};
    Eigen::Vector2d mean = Eigen::Vector2d::Zero();
    for (std::size_t i = 0; i < 4; ++i) {
      corners[i] = applyHomography(tilted, square[i]);
      mean += corners[i] / 4.0;
    }
    double fitX = 1e9, fitY = 1e9;
    for (const auto& c : corners) {
      fitX = std::min(fitX, std::abs(c.x() - mean.x()));
      fitY = std::min(fitY, std::abs(c.y() - mean.y()));
    }
    const Eigen::Vector2d centre(0.5 * (tile.area.x0 + tile.area.x1),
                                 0.5 * (tile.area.y0 + tile.area.y1));
    Eigen::Matrix3d place = Eigen::Matrix3d::Identity();
    place(0, 0) = 1.15 * tile.area.width() / 2.0 / fitX;
    place(1, 1) = 1.15 * tile.area.height() / 2.0 / fitY;
    place(0, 2) = centre.x() - place(0, 0) * mean.x();
    place(1, 2) = centre.y() - place(1, 1) * mean.y();
    channel.outputToCamera = place * tilted * toSquare;
    scene.channels.push_back(channel);
  }
  return scene;
}

// The cursor sightings of the grid lines `lines` of every channel, seen through the scene's
// lens with Gaussian noise of `noise` camera pixels.
inline std::vector<CursorSighting> sightScene(const Scene& scene, const std::vector<int>& lines,
                                              double noise, std::mt19937& random) {
  std::normal_distribution<double> jitter(0.0, noise);
  std::vector<CursorSighting> sightings;
  for (const SceneChannel& channel : scene.channels) {
    for (const int k : lines) {
      for (const int j : lines) {
        CursorSighting s;
        s.channel = channel.channel;
        s.point = {k, j};
        s.reference = cursorReferencePoint(channel.frame, s.point);
        s.camera = scene.lens.distort(channel.idealAt(s.reference)) +
                   Eigen::Vector2d(jitter(random), jitter(random));
        sightings.push_back(s);
      }
    }
  }
  return sightings;
}

}  // namespace korvel2::align::testing
