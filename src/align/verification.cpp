/*
 * Measures how far each cursor seen in a check capture lies from where the solved wall wants it,
 * both in camera pixels and in the channel's output pixels, and gathers root-mean-square and
 * largest errors over all sightings. It checks the layout again and rebuilds the tiles. For each
 * sighting it looks up the tile, the solved channel job (for the output size) and the camera
 * model's channel, and fails on the first sighting that lacks any of them.
 */
#include "align/verification.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "align/channel_geometry.h"
#include "align/wall_solve.h"

namespace korvel2::align {

warp::WarpResult<VerificationReport> verifyWall(const CameraModel& model, const WallLayout& layout,
                                                const job::Job& solved,
                                                const std::vector<CursorSighting>& sightings) {
  if (warp::WarpStatus valid = checkWallLayout(layout); !valid) {
    return valid;
  }
  const std::vector<WallTile> tiles = wallTiles(layout);
  VerificationReport report;
  double outputSquares = 0.0;
  double cameraSquares = 0.0;
  for (const CursorSighting& sighting : sightings) {
    const std::string name = "channel " + std::to_string(sighting.channel);
    const WallTile* tile = tileOfChannel(tiles, sighting.channel);
    const auto channelJob =
        std::find_if(solved.channels.begin(), solved.channels.end(),
                     [&](const job::ChannelJob& c) { return c.channel == sighting.channel; });
    // The failure returns at once, so the result holds either a report on every sighting or none
    // at all.
    if (tile == nullptr || channelJob == solved.channels.end() ||
        !model.outputToCamera.contains(sighting.channel)) {
      return warp::WarpStatus::failure(name + " was seen but is not part of the solved wall");
    }
    auto geometry = channelGeometry(channelJob->warp.OutputWidth, channelJob->warp.OutputHeight);
    if (!geometry) {
      return warp::WarpStatus::failure(name + ": " + geometry.message());
    }
    const Eigen::Vector2d target = tileTarget(*tile, geometry.value(), sighting.reference);
    PointResidual residual;
    residual.channel = sighting.channel;
    residual.point = sighting.point;
    // The tile target is in undistorted camera pixels, so it is put through the lens distortion
    // before it is compared with the raw sighting.
    residual.expectedCamera = model.lens.distort(target);
    residual.seenCamera = sighting.camera;
    residual.cameraPixels = (residual.seenCamera - residual.expectedCamera).norm();
    // The seen point is undistorted and then both it and the target go through the same channel's
    // mapping, so their difference is measured in that channel's output pixels.
    const Eigen::Vector2d seenOutput =
        model.outputAt(sighting.channel, model.lens.undistort(sighting.camera));
    residual.outputPixels = (seenOutput - model.outputAt(sighting.channel, target)).norm();

    outputSquares += residual.outputPixels * residual.outputPixels;
    cameraSquares += residual.cameraPixels * residual.cameraPixels;
    report.maxOutputPixels = std::max(report.maxOutputPixels, residual.outputPixels);
    report.maxCameraPixels = std::max(report.maxCameraPixels, residual.cameraPixels);
    report.points.push_back(residual);
  }
  // With no sightings the RMS values stay 0 instead of dividing by zero, and the maxima stay 0
  // too.
  if (!report.points.empty()) {
    const auto n = static_cast<double>(report.points.size());
    report.rmsOutputPixels = std::sqrt(outputSquares / n);
    report.rmsCameraPixels = std::sqrt(cameraSquares / n);
  }
  return report;
}

}  // namespace korvel2::align
