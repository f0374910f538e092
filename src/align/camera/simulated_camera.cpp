#include "align/camera/simulated_camera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "align/grey_level.h"

namespace korvel2::align {
namespace {

constexpr int kSamplesPerSide = 4;
constexpr int kSamples = kSamplesPerSide * kSamplesPerSide;
// Output edges are followed this many output pixels apart when finding a footprint's bounds;
// the bounds get a margin of kFootprintMargin camera pixels for the curve between the points.
constexpr int kEdgeStep = 8;
constexpr int kFootprintMargin = 2;

constexpr float kNotSeen = std::numeric_limits<float>::quiet_NaN();

}  // namespace

struct ChannelFootprint {
  int outputWidth = 0;
  int outputHeight = 0;
  // Camera pixels [x0, x1) x [y0, y1) that may see the channel; empty when none.
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
  // Output position of camera corner (x0 - 0.5 + i, y0 - 0.5 + j) at (j * cornerColumns + i),
  // NaN where that corner does not look at the channel's plane.
  int cornerColumns = 0;
  std::vector<float> cornerX;
  std::vector<float> cornerY;
};

struct SimulatedCamera::ChannelView {
  int channel = 0;  // 0..3
  Homography toCamera = Homography::Identity();
  Homography toOutput = Homography::Identity();
  std::optional<ChannelFootprint> footprint;
  view::ChannelRenderer renderer;
  std::optional<view::ChannelOutput> rendered;  // what `grey` shows
  std::vector<std::uint8_t> grey;
};

std::uint8_t greyOf(view::Pixel pixel) {
  const view::Rgb rgb = view::unpackPixel(pixel);
  return greyLevel(rgb.red, rgb.green, rgb.blue);
}

void gaussianBlur(std::vector<float>& picture, int width, int height, double sigma) {
  if (!(sigma > 0.0) || width <= 0 || height <= 0) {
    return;
  }
  const int radius = static_cast<int>(std::ceil(3.0 * sigma));
  std::vector<float> kernel(static_cast<std::size_t>(2 * radius + 1));
  double total = 0.0;
  for (int k = -radius; k <= radius; ++k) {
    const double weight = std::exp(-0.5 * k * k / (sigma * sigma));
    kernel[static_cast<std::size_t>(k + radius)] = static_cast<float>(weight);
    total += weight;
  }
  for (float& weight : kernel) {
    weight = static_cast<float>(weight / total);
  }
  const auto blurLine = [&](const float* line, int count, int stride, float* out) {
    for (int i = 0; i < count; ++i) {
      float sum = 0.0f;
      for (int k = -radius; k <= radius; ++k) {
        const int at = std::clamp(i + k, 0, count - 1);
        sum += kernel[static_cast<std::size_t>(k + radius)] * line[static_cast<std::ptrdiff_t>(at) * stride];
      }
      out[i] = sum;
    }
  };
  std::vector<float> line(static_cast<std::size_t>(std::max(width, height)));
  for (int y = 0; y < height; ++y) {
    float* row = picture.data() + static_cast<std::ptrdiff_t>(y) * width;
    blurLine(row, width, 1, line.data());
    std::copy_n(line.data(), width, row);
  }
  for (int x = 0; x < width; ++x) {
    float* column = picture.data() + x;
    blurLine(column, height, width, line.data());
    for (int y = 0; y < height; ++y) {
      column[static_cast<std::ptrdiff_t>(y) * width] = line[static_cast<std::size_t>(y)];
    }
  }
}

SimulatedCamera::SimulatedCamera(Scene scene, const view::BoxOutputSource& box)
    : scene_(std::move(scene)),
      box_(box),
      lens_(scene_.camera.width, scene_.camera.height, scene_.camera.k1),
      noise_(scene_.camera.seed) {
  for (const SceneChannel& channel : scene_.channels) {
    auto view = std::make_unique<ChannelView>();
    view->channel = channel.channel - 1;
    view->toCamera = channel.homography;
    // parseScene refuses singular homographies.
    view->toOutput = invertHomography(channel.homography).value_or(Homography::Zero());
    views_.push_back(std::move(view));
  }
}

SimulatedCamera::~SimulatedCamera() = default;

const ChannelFootprint& SimulatedCamera::footprintOf(ChannelView& view, int outputWidth,
                                                     int outputHeight) {
  if (view.footprint && view.footprint->outputWidth == outputWidth &&
      view.footprint->outputHeight == outputHeight) {
    return *view.footprint;
  }
  ChannelFootprint footprint;
  footprint.outputWidth = outputWidth;
  footprint.outputHeight = outputHeight;
  const int cameraWidth = scene_.camera.width;
  const int cameraHeight = scene_.camera.height;

  // The bounds of the output frame's outline as the camera sees it; a frame that reaches
  // behind the camera may show anywhere.
  double left = std::numeric_limits<double>::max();
  double top = left;
  double right = std::numeric_limits<double>::lowest();
  double bottom = right;
  bool unbounded = false;
  const auto follow = [&](double x, double y) {
    const std::optional<Eigen::Vector2d> u =
        applyHomographyInFront(view.toCamera, Eigen::Vector2d(x, y));
    if (!u) {
      unbounded = true;
      return;
    }
    const Eigen::Vector2d d = lens_.distort(*u);
    left = std::min(left, d.x());
    right = std::max(right, d.x());
    top = std::min(top, d.y());
    bottom = std::max(bottom, d.y());
  };
  const double edgeRight = outputWidth - 0.5;
  const double edgeBottom = outputHeight - 0.5;
  for (double x = -0.5; x < edgeRight; x += kEdgeStep) {
    follow(x, -0.5);
    follow(x, edgeBottom);
  }
  for (double y = -0.5; y < edgeBottom; y += kEdgeStep) {
    follow(-0.5, y);
    follow(edgeRight, y);
  }
  follow(edgeRight, edgeBottom);
  if (unbounded) {
    footprint.x1 = cameraWidth;
    footprint.y1 = cameraHeight;
  } else {
    const auto clampTo = [](double value, int size) {
      return static_cast<int>(std::clamp(value, 0.0, static_cast<double>(size)));
    };
    footprint.x0 = clampTo(std::floor(left) - kFootprintMargin, cameraWidth);
    footprint.y0 = clampTo(std::floor(top) - kFootprintMargin, cameraHeight);
    footprint.x1 = clampTo(std::ceil(right) + kFootprintMargin + 1, cameraWidth);
    footprint.y1 = clampTo(std::ceil(bottom) + kFootprintMargin + 1, cameraHeight);
  }

  if (footprint.x1 > footprint.x0 && footprint.y1 > footprint.y0) {
    footprint.cornerColumns = footprint.x1 - footprint.x0 + 1;
    const int cornerRows = footprint.y1 - footprint.y0 + 1;
    const auto corners = static_cast<std::size_t>(footprint.cornerColumns) * cornerRows;
    footprint.cornerX.resize(corners);
    footprint.cornerY.resize(corners);
    std::size_t at = 0;
    for (int j = 0; j < cornerRows; ++j) {
      for (int i = 0; i < footprint.cornerColumns; ++i, ++at) {
        const Eigen::Vector2d seen(footprint.x0 - 0.5 + i, footprint.y0 - 0.5 + j);
        const std::optional<Eigen::Vector2d> p =
            applyHomographyInFront(view.toOutput, lens_.undistort(seen));
        footprint.cornerX[at] = p ? static_cast<float>(p->x()) : kNotSeen;
        footprint.cornerY[at] = p ? static_cast<float>(p->y()) : kNotSeen;
      }
    }
  }
  view.footprint = std::move(footprint);
  return *view.footprint;
}

void SimulatedCamera::addChannelLight(ChannelView& view, const view::ChannelOutput& output,
                                      std::vector<float>& light) {
  const int outputWidth = output.width;
  const int outputHeight = output.height;
  if (!view.rendered || *view.rendered != output) {
    const view::Picture picture = view.renderer.render(output);
    view.grey.resize(picture.pixels.size());
    std::transform(picture.pixels.begin(), picture.pixels.end(), view.grey.begin(), greyOf);
    view.rendered = output;
  }
  const ChannelFootprint& footprint = footprintOf(view, outputWidth, outputHeight);
  const float right = static_cast<float>(outputWidth) - 0.5f;
  const float bottom = static_cast<float>(outputHeight) - 0.5f;
  const std::uint8_t* grey = view.grey.data();
  const int cameraWidth = scene_.camera.width;
  const auto columns = static_cast<std::size_t>(footprint.cornerColumns);

  // Sample offsets inside a camera pixel, as fractions from its top-left corner.
  std::array<float, kSamplesPerSide> offset{};
  for (int k = 0; k < kSamplesPerSide; ++k) {
    offset[static_cast<std::size_t>(k)] = (k + 0.5f) / kSamplesPerSide;
  }
  for (int y = footprint.y0; y < footprint.y1; ++y) {
    const std::size_t upper = static_cast<std::size_t>(y - footprint.y0) * columns;
    const std::size_t lower = upper + columns;
    float* lightRow = light.data() + static_cast<std::ptrdiff_t>(y) * cameraWidth;
    for (int x = footprint.x0; x < footprint.x1; ++x) {
      const auto i = static_cast<std::size_t>(x - footprint.x0);
      const float x00 = footprint.cornerX[upper + i];
      const float x10 = footprint.cornerX[upper + i + 1];
      const float x01 = footprint.cornerX[lower + i];
      const float x11 = footprint.cornerX[lower + i + 1];
      const float y00 = footprint.cornerY[upper + i];
      const float y10 = footprint.cornerY[upper + i + 1];
      const float y01 = footprint.cornerY[lower + i];
      const float y11 = footprint.cornerY[lower + i + 1];
      // Skip pixels whose corners all lie beyond one side of the frame (NaN corners fail every
      // comparison, so such a pixel is never skipped here and its samples are refused below).
      const float minX = std::min({x00, x10, x01, x11});
      const float maxX = std::max({x00, x10, x01, x11});
      const float minY = std::min({y00, y10, y01, y11});
      const float maxY = std::max({y00, y10, y01, y11});
      if (maxX < -0.5f || minX >= right || maxY < -0.5f || minY >= bottom) {
        continue;
      }
      unsigned sum = 0;
      for (const float b : offset) {
        const float leftX = x00 + (x01 - x00) * b;
        const float rightX = x10 + (x11 - x10) * b;
        const float leftY = y00 + (y01 - y00) * b;
        const float rightY = y10 + (y11 - y10) * b;
        for (const float a : offset) {
          const float px = leftX + (rightX - leftX) * a;
          const float py = leftY + (rightY - leftY) * a;
          if (px >= -0.5f && px < right && py >= -0.5f && py < bottom) {
            const auto ox = static_cast<std::size_t>(px + 0.5f);
            const auto oy = static_cast<std::size_t>(py + 0.5f);
            sum += grey[oy * static_cast<std::size_t>(outputWidth) + ox];
          }
        }
      }
      lightRow[x] += static_cast<float>(sum) / kSamples;
    }
  }
}

std::vector<float> SimulatedCamera::projectedLight(const view::BoxOutput& output) {
  std::vector<float> light(static_cast<std::size_t>(width()) * static_cast<std::size_t>(height()), 0.0f);
  for (const auto& view : views_) {
    const auto& channel = output.channels[static_cast<std::size_t>(view->channel)];
    if (channel) {
      addChannelLight(*view, *channel, light);
    }
  }
  return light;
}

GreyImage SimulatedCamera::capture() {
  std::vector<float> light = projectedLight(box_.snapshot());
  gaussianBlur(light, width(), height(), scene_.camera.blurPx);
  GreyImage image{width(), height(), std::vector<std::uint8_t>(light.size())};
  const auto ambient = static_cast<float>(scene_.camera.ambient);
  std::normal_distribution<float> noise(0.0f, static_cast<float>(scene_.camera.noise));
  const bool noisy = scene_.camera.noise > 0.0;
  for (std::size_t i = 0; i < light.size(); ++i) {
    const float value = light[i] + ambient + (noisy ? noise(noise_) : 0.0f);
    image.pixels[i] = static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f);
  }
  return image;
}

}  // namespace korvel2::align
