/*
 * Fits a camera model to cursor sightings: one homography per channel from output positions to
 * ideal camera positions, one radial lens term shared by all channels, and, for
 * FitMethod::Refined, an optional smooth screen-shape correction per channel. fitCameraModel
 * starts each channel from a direct linear fit. Refined then runs Levenberg-Marquardt over the
 * lens term and all homographies together in normalised coordinates, and finally fits the leftover
 * pattern on undistorted positions. idealAt, seenAt and outputAt evaluate the fitted model forward
 * (output to camera) and backward.
 */
#include "align/camera_model.h"

#include <cmath>
#include <string>

#include <Eigen/Geometry>
#include <Eigen/LU>
#include <unsupported/Eigen/NonLinearOptimization>
#include <unsupported/Eigen/NumericalDiff>

namespace korvel2::align {

namespace {

// The number of fixed-point rounds outputAt runs to undo a channel's screen shape.
constexpr int kShapeRounds = 12;
// Leftovers of the flat model up to this RMS, in camera pixels, are detection noise.
constexpr double kScreenShapeNoise = 0.3;

}  // namespace

Eigen::Vector2d CameraModel::idealAt(int channel, const Eigen::Vector2d& output) const {
  const Eigen::Vector2d flat = applyHomography(outputToCamera.at(channel), output);
  const auto shape = screenShape.find(channel);
  return shape == screenShape.end() ? flat : flat + shape->second.at(output);
}

// Where the camera actually sees the point: the ideal position taken through the lens distortion.
Eigen::Vector2d CameraModel::seenAt(int channel, const Eigen::Vector2d& output) const {
  return lens.distort(idealAt(channel, output));
}

// Without a screen shape this is just the inverse homography. With one it iterates output =
// H⁻¹(ideal − shape(output)) for a fixed number of rounds, with no test for convergence. The
// inverse is recomputed on every call.
Eigen::Vector2d CameraModel::outputAt(int channel, const Eigen::Vector2d& ideal) const {
  const Homography toOutput = outputToCamera.at(channel).inverse();
  Eigen::Vector2d output = applyHomography(toOutput, ideal);
  const auto shape = screenShape.find(channel);
  if (shape == screenShape.end()) {
    return output;
  }
  // The screen's displacement is small and smooth: taking it off the target and mapping back
  // converges in a few rounds to well under a hundredth of a pixel.
  for (int round = 0; round < kShapeRounds; ++round) {
    output = applyHomography(toOutput, ideal - shape->second.at(output));
  }
  return output;
}

namespace {

// A 3 x 3 homography with entry (2, 2) held at 1, leaving eight free entries.
constexpr int kParametersPerChannel = 8;

// The refinement works in normalised coordinates so every parameter is of order one: each
// channel's output points relative to their centroid and mean spread, camera points relative
// to the picture's centre in half diagonals (the lens term's own unit). Each channel's
// normalised homography keeps its entry (2, 2) at 1, leaving eight parameters.
struct ChannelFrame {
  int channel = 0;
  Eigen::Matrix3d outputToNormalised = Eigen::Matrix3d::Identity();
  std::vector<std::size_t> sightings;
};

// Maps p to (p − origin) / scale, so the origin goes to zero and a distance of scale becomes 1.
Eigen::Matrix3d similarityTo(const Eigen::Vector2d& origin, double scale) {
  Eigen::Matrix3d t = Eigen::Matrix3d::Identity();
  t(0, 0) = t(1, 1) = 1.0 / scale;
  t(0, 2) = -origin.x() / scale;
  t(1, 2) = -origin.y() / scale;
  return t;
}

// Reads the eight entries row by row starting at first, and appends the fixed 1.
Eigen::Matrix3d unpack(const Eigen::VectorXd& x, Eigen::Index first) {
  Eigen::Matrix3d h;
  h << x(first), x(first + 1), x(first + 2), x(first + 3), x(first + 4), x(first + 5), x(first + 6),
      x(first + 7), 1.0;
  return h;
}

struct Problem {
  const std::vector<CursorSighting>* sightings = nullptr;
  std::vector<ChannelFrame> frames;
  Eigen::Vector2d centre;
  double halfDiagonal = 1.0;

  // The parameter vector holds k1 in x(0), then eight entries for each frame in frame order. The
  // output point is normalised and mapped by its homography to u, the lens term scales u by 1 +
  // k1·|u|², and the result is taken back to pixels. For example, u = (0.5, 0) with k1 = 0.1
  // scales by 1.025.
  Eigen::Vector2d predict(const Eigen::VectorXd& x, std::size_t frame,
                          const Eigen::Vector2d& reference) const {
    const double k1 = x(0);
    const Eigen::Matrix3d h =
        unpack(x, 1 + static_cast<Eigen::Index>(frame) * kParametersPerChannel);
    const Eigen::Vector3d p = frames[frame].outputToNormalised * reference.homogeneous();
    const Eigen::Vector2d u = (h * p).hnormalized();
    return centre + halfDiagonal * u * (1.0 + k1 * u.squaredNorm());
  }
};

// The residual functor Eigen's Levenberg-Marquardt expects (differentiated numerically).
struct Residuals {
  using Scalar = double;
  enum { InputsAtCompileTime = Eigen::Dynamic, ValuesAtCompileTime = Eigen::Dynamic };
  using InputType = Eigen::VectorXd;
  using ValueType = Eigen::VectorXd;
  using JacobianType = Eigen::MatrixXd;

  const Problem* problem = nullptr;
  int parameterCount = 0;
  int residualCount = 0;

  int inputs() const { return parameterCount; }
  int values() const { return residualCount; }

  // Writes two rows per sighting, frame by frame. Each sighting belongs to exactly one frame, so
  // all 2 * sightings.size() rows are filled. Returning 0 tells the solver to carry on.
  int operator()(const Eigen::VectorXd& x, Eigen::VectorXd& residuals) const {
    Eigen::Index row = 0;
    for (std::size_t f = 0; f < problem->frames.size(); ++f) {
      for (const std::size_t s : problem->frames[f].sightings) {
        const CursorSighting& sighting = (*problem->sightings)[s];
        residuals.segment<2>(row) = problem->predict(x, f, sighting.reference) - sighting.camera;
        row += 2;
      }
    }
    return 0;
  }
};

}  // namespace

warp::WarpResult<CameraFit> fitCameraModel(const std::vector<CursorSighting>& sightings,
                                           int cameraWidth, int cameraHeight, FitMethod method) {
  if (cameraWidth <= 0 || cameraHeight <= 0) {
    return warp::WarpStatus::failure("the camera's picture has no size");
  }
  Problem problem;
  problem.sightings = &sightings;
  const LensDistortion neutralLens(cameraWidth, cameraHeight, 0.0);
  problem.centre = neutralLens.centre();
  problem.halfDiagonal = neutralLens.halfDiagonal();
  // A std::map, so the channels come out in ascending order, and that order also fixes each
  // channel's parameter block in x.
  std::map<int, std::vector<std::size_t>> byChannel;
  for (std::size_t i = 0; i < sightings.size(); ++i) {
    byChannel[sightings[i].channel].push_back(i);
  }
  if (byChannel.empty()) {
    return warp::WarpStatus::failure("no cursor was seen");
  }

  const Eigen::Matrix3d cameraToNormalised = similarityTo(problem.centre, problem.halfDiagonal);
  const Eigen::Index parameterCount =
      1 + kParametersPerChannel * static_cast<Eigen::Index>(byChannel.size());
  // Zero-initialised, so the lens term starts at 0, which is no distortion.
  Eigen::VectorXd x = Eigen::VectorXd::Zero(parameterCount);

  CameraFit fit;
  fit.model.cameraWidth = cameraWidth;
  fit.model.cameraHeight = cameraHeight;
  for (const auto& [channel, indices] : byChannel) {
    std::vector<Eigen::Vector2d> from;
    std::vector<Eigen::Vector2d> to;
    Eigen::Vector2d centroid = Eigen::Vector2d::Zero();
    for (const std::size_t i : indices) {
      from.push_back(sightings[i].reference);
      to.push_back(sightings[i].camera);
      centroid += sightings[i].reference;
    }
    auto direct = fitHomographyDlt(from, to);
    if (!direct) {
      return warp::WarpStatus::failure("channel " + std::to_string(channel) + ": " +
                                       direct.message());
    }
    centroid /= static_cast<double>(indices.size());
    double spread = 0.0;
    for (const auto& p : from) {
      spread += (p - centroid).norm();
    }
    // Floored at 1, so a channel whose points all coincide does not divide by zero.
    spread = std::max(spread / static_cast<double>(indices.size()), 1.0);

    ChannelFrame frame;
    frame.channel = channel;
    frame.outputToNormalised = similarityTo(centroid, spread);
    frame.sightings = indices;
    // The direct fit re-expressed between the normalised frames (camera = C · H · N⁻¹), then
    // scaled so that entry (2, 2) is 1, as unpack assumes.
    Eigen::Matrix3d normalised =
        cameraToNormalised * direct.value() * frame.outputToNormalised.inverse();
    normalised /= normalised(2, 2);
    const Eigen::Index first =
        1 + static_cast<Eigen::Index>(problem.frames.size()) * kParametersPerChannel;
    x.segment<8>(first) << normalised(0, 0), normalised(0, 1), normalised(0, 2), normalised(1, 0),
        normalised(1, 1), normalised(1, 2), normalised(2, 0), normalised(2, 1);
    problem.frames.push_back(frame);
  }

  // Without Refined, x keeps the direct fits and a zero lens term, iterations is not set, and no
  // screen shape is fitted.
  if (method == FitMethod::Refined) {
    Residuals functor;
    functor.problem = &problem;
    functor.parameterCount = static_cast<int>(parameterCount);
    functor.residualCount = 2 * static_cast<int>(sightings.size());
    Eigen::NumericalDiff<Residuals> differentiated(functor);
    Eigen::LevenbergMarquardt<Eigen::NumericalDiff<Residuals>> solver(differentiated);
    // The evaluation budget grows with the parameter count: two channels give 17 parameters and so
    // 3400 evaluations.
    solver.parameters.maxfev = 200 * static_cast<int>(parameterCount);
    solver.parameters.xtol = 1e-12;
    solver.parameters.ftol = 1e-12;
    solver.minimize(x);
    fit.iterations = static_cast<int>(solver.iter);
    if (!x.allFinite()) {
      return warp::WarpStatus::failure("the camera model's refinement did not converge");
    }
  }

  fit.model.lens = LensDistortion(cameraWidth, cameraHeight, x(0));
  const Eigen::Matrix3d normalisedToCamera = cameraToNormalised.inverse();
  for (std::size_t f = 0; f < problem.frames.size(); ++f) {
    const ChannelFrame& frame = problem.frames[f];
    // Undoes both normalisations (C⁻¹ · H · N) to map output pixels to ideal camera pixels.
    const Eigen::Matrix3d h = normalisedToCamera *
                              unpack(x, 1 + static_cast<Eigen::Index>(f) * kParametersPerChannel) *
                              frame.outputToNormalised;
    fit.model.outputToCamera[frame.channel] = h / h(2, 2);
  }

  // A screen that is not flat leaves a smooth pattern the homography cannot take: fitted per
  // channel, only where it stands out of the noise.
  if (method == FitMethod::Refined) {
    for (const ChannelFrame& frame : problem.frames) {
      std::vector<Eigen::Vector2d> outputs;
      std::vector<Eigen::Vector2d> leftOver;
      for (const std::size_t i : frame.sightings) {
        outputs.push_back(sightings[i].reference);
        // Measured in undistorted camera space. This channel's screen shape is not stored yet, so
        // idealAt gives the flat homography alone.
        leftOver.push_back(fit.model.lens.undistort(sightings[i].camera) -
                           fit.model.idealAt(frame.channel, sightings[i].reference));
      }
      if (auto shape = SmoothResidual::fit(outputs, leftOver, kScreenShapeNoise)) {
        fit.model.screenShape.emplace(frame.channel, std::move(*shape));
      }
    }
  }

  fit.residuals.resize(sightings.size());
  double sumOfSquares = 0.0;
  for (std::size_t i = 0; i < sightings.size(); ++i) {
    // Measured with the complete model, including lens and screen shape, in the camera pixels
    // actually seen.
    const double r =
        (fit.model.seenAt(sightings[i].channel, sightings[i].reference) - sightings[i].camera)
            .norm();
    fit.residuals[i] = r;
    sumOfSquares += r * r;
    fit.maxResidual = std::max(fit.maxResidual, r);
  }
  // sightings is not empty here, because byChannel had at least one entry. A NaN from any single
  // sighting makes the RMS non-finite and fails the fit.
  fit.rmsResidual = std::sqrt(sumOfSquares / static_cast<double>(sightings.size()));
  if (!std::isfinite(fit.rmsResidual)) {
    return warp::WarpStatus::failure("the camera model gives no finite positions");
  }
  return fit;
}

}  // namespace korvel2::align
