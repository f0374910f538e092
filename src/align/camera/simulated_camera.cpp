#include "align/camera/simulated_camera.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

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
constexpr std::size_t kNormalSamples = std::size_t{1} << 16;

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
  // The light `grey` puts on each camera pixel of the footprint, row after row; empty until
  // worked out. Between two frames usually only the cursor moves, so only the camera pixels
  // that see the output pixels that changed are worked out again.
  std::vector<float> light;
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
  // Each output value sums its taps in the same order (first tap first) in both passes; the
  // passes run along rows so that the inner loops read memory in order.
  const auto tap = [&](int k) { return kernel[static_cast<std::size_t>(k + radius)]; };
  std::vector<float> line(static_cast<std::size_t>(width));
  const int firstWhole = std::min(radius, width);  // first i whose taps all lie in the row
  const int endWhole = std::max(firstWhole, width - radius);  // one past the last such i
  for (int y = 0; y < height; ++y) {
    float* row = picture.data() + static_cast<std::ptrdiff_t>(y) * width;
    std::fill(line.begin(), line.end(), 0.0f);
    for (int k = -radius; k <= radius; ++k) {
      const float weight = tap(k);
      for (int i = firstWhole; i < endWhole; ++i) {
        line[static_cast<std::size_t>(i)] += weight * row[i + k];
      }
    }
    const auto nearTheEnd = [&](int i) {
      float sum = 0.0f;
      for (int k = -radius; k <= radius; ++k) {
        sum += tap(k) * row[std::clamp(i + k, 0, width - 1)];
      }
      line[static_cast<std::size_t>(i)] = sum;
    };
    for (int i = 0; i < firstWhole; ++i) {
      nearTheEnd(i);
    }
    for (int i = endWhole; i < width; ++i) {
      nearTheEnd(i);
    }
    std::copy(line.begin(), line.end(), row);
  }
  const std::vector<float> across = picture;
  for (int y = 0; y < height; ++y) {
    float* out = picture.data() + static_cast<std::ptrdiff_t>(y) * width;
    std::fill_n(out, width, 0.0f);
    for (int k = -radius; k <= radius; ++k) {
      const float weight = tap(k);
      const float* in =
          across.data() + static_cast<std::ptrdiff_t>(std::clamp(y + k, 0, height - 1)) * width;
      for (int x = 0; x < width; ++x) {
        out[x] += weight * in[x];
      }
    }
  }
}

SimulatedCamera::SimulatedCamera(Scene scene, const view::BoxOutputSource& box)
    : scene_(std::move(scene)),
      box_(box),
      lens_(scene_.camera.width, scene_.camera.height, scene_.camera.k1),
      normalSamples_(kNormalSamples),
      noiseState_(scene_.camera.seed ^ 0x9E3779B97F4A7C15ULL) {
  if (noiseState_ == 0) {
    noiseState_ = 1;  // xorshift never leaves 0
  }
  std::mt19937_64 random(scene_.camera.seed);
  std::normal_distribution<float> normal(0.0f, 1.0f);
  for (float& sample : normalSamples_) {
    sample = normal(random);
  }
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

namespace {

// The output pixels [left, right] x [top, bottom] where two pictures of the same size differ;
// empty when they are the same.
struct ChangedArea {
  int left = 0, top = 0, right = -1, bottom = -1;
  bool empty() const { return right < left; }
};

ChangedArea changedArea(const std::vector<std::uint8_t>& before,
                        const std::vector<std::uint8_t>& after, int width, int height) {
  ChangedArea area;
  area.left = width;
  area.top = height;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* a = before.data() + static_cast<std::ptrdiff_t>(y) * width;
    const std::uint8_t* b = after.data() + static_cast<std::ptrdiff_t>(y) * width;
    if (std::equal(a, a + width, b)) {
      continue;
    }
    area.top = std::min(area.top, y);
    area.bottom = y;
    int first = 0;
    while (a[first] == b[first]) {
      ++first;
    }
    int last = width - 1;
    while (a[last] == b[last]) {
      --last;
    }
    area.left = std::min(area.left, first);
    area.right = std::max(area.right, last);
  }
  if (area.bottom < 0) {
    return {};
  }
  return area;
}

}  // namespace

// The light of camera pixel (x0 + i, row of `upper`/`lower`) from the channel's grey picture:
// the mean of its 4 x 4 samples, each the output pixel nearest to its place (bilinear between
// the pixel's four corners); 0 where no sample lands on the picture.
float SimulatedCamera::sampledLight(const ChannelFootprint& footprint, std::size_t upper,
                                    std::size_t lower, std::size_t i, const std::uint8_t* grey) {
  const float right = static_cast<float>(footprint.outputWidth) - 0.5f;
  const float bottom = static_cast<float>(footprint.outputHeight) - 0.5f;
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
    return 0.0f;
  }
  // Sample offsets inside a camera pixel, as fractions from its top-left corner.
  constexpr std::array<float, kSamplesPerSide> offset = [] {
    std::array<float, kSamplesPerSide> o{};
    for (int k = 0; k < kSamplesPerSide; ++k) {
      o[static_cast<std::size_t>(k)] = (k + 0.5f) / kSamplesPerSide;
    }
    return o;
  }();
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
        sum += grey[oy * static_cast<std::size_t>(footprint.outputWidth) + ox];
      }
    }
  }
  return static_cast<float>(sum) / kSamples;
}

void SimulatedCamera::updateChannelLight(ChannelView& view, const view::ChannelOutput& output) {
  std::vector<std::uint8_t> before;
  if (!view.rendered || *view.rendered != output) {
    const view::Picture picture = view.renderer.render(output);
    before.swap(view.grey);
    view.grey.resize(picture.pixels.size());
    std::transform(picture.pixels.begin(), picture.pixels.end(), view.grey.begin(), greyOf);
    view.rendered = output;
  }
  const bool sameFootprint = view.footprint && view.footprint->outputWidth == output.width &&
                             view.footprint->outputHeight == output.height;
  const ChannelFootprint& footprint = footprintOf(view, output.width, output.height);
  const auto columns = static_cast<std::size_t>(footprint.cornerColumns);
  const int footprintWidth = footprint.x1 - footprint.x0;
  const int footprintHeight = footprint.y1 - footprint.y0;
  const auto pixels = static_cast<std::size_t>(std::max(footprintWidth, 0)) *
                      static_cast<std::size_t>(std::max(footprintHeight, 0));

  // Which output pixels changed since the light was worked out: none, some, or all.
  std::optional<ChangedArea> changed;
  if (sameFootprint && view.light.size() == pixels) {
    if (before.empty()) {
      return;  // the same picture
    }
    if (before.size() == view.grey.size()) {
      changed = changedArea(before, view.grey, output.width, output.height);
      if (changed->empty()) {
        return;
      }
    }
  }
  if (!changed) {
    view.light.assign(pixels, 0.0f);
  }
  // A camera pixel's samples lie within the bounds of its corners, and a sample shows output
  // pixel round(p): only pixels whose corner bounds reach the changed area change.
  const float areaLeft = changed ? static_cast<float>(changed->left) - 0.5f : 0.0f;
  const float areaRight = changed ? static_cast<float>(changed->right) + 0.5f : 0.0f;
  const float areaTop = changed ? static_cast<float>(changed->top) - 0.5f : 0.0f;
  const float areaBottom = changed ? static_cast<float>(changed->bottom) + 0.5f : 0.0f;
  const std::uint8_t* grey = view.grey.data();
  for (int y = 0; y < footprintHeight; ++y) {
    const std::size_t upper = static_cast<std::size_t>(y) * columns;
    const std::size_t lower = upper + columns;
    float* lightRow = view.light.data() + static_cast<std::ptrdiff_t>(y) * footprintWidth;
    for (int x = 0; x < footprintWidth; ++x) {
      const auto i = static_cast<std::size_t>(x);
      if (changed) {
        const float x00 = footprint.cornerX[upper + i], x10 = footprint.cornerX[upper + i + 1];
        const float x01 = footprint.cornerX[lower + i], x11 = footprint.cornerX[lower + i + 1];
        const float y00 = footprint.cornerY[upper + i], y10 = footprint.cornerY[upper + i + 1];
        const float y01 = footprint.cornerY[lower + i], y11 = footprint.cornerY[lower + i + 1];
        // A pixel with a NaN corner refuses every sample and stays dark: skipping it is safe.
        if (std::max({x00, x10, x01, x11}) < areaLeft ||
            std::min({x00, x10, x01, x11}) > areaRight ||
            std::max({y00, y10, y01, y11}) < areaTop ||
            std::min({y00, y10, y01, y11}) > areaBottom) {
          continue;
        }
      }
      lightRow[x] = sampledLight(footprint, upper, lower, i, grey);
    }
  }
}

void SimulatedCamera::addChannelLight(ChannelView& view, const view::ChannelOutput& output,
                                      std::vector<float>& light) {
  updateChannelLight(view, output);
  const ChannelFootprint& footprint = *view.footprint;
  const int footprintWidth = footprint.x1 - footprint.x0;
  for (int y = footprint.y0; y < footprint.y1; ++y) {
    const float* from =
        view.light.data() + static_cast<std::ptrdiff_t>(y - footprint.y0) * footprintWidth;
    float* to = light.data() + static_cast<std::ptrdiff_t>(y) * scene_.camera.width + footprint.x0;
    for (int x = 0; x < footprintWidth; ++x) {
      to[x] += from[x];
    }
  }
}

std::vector<float> SimulatedCamera::projectedLight(const view::BoxOutput& output) {
  std::vector<float> light(static_cast<std::size_t>(width()) * static_cast<std::size_t>(height()),
                           0.0f);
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
  const auto sigma = static_cast<float>(scene_.camera.noise);
  // Four picks from each draw of a xorshift64* generator: a normal deviate per pixel at the cost
  // of a table read (the table holds 2^16 samples, one pick is 16 bits).
  std::uint64_t picks = 0;
  for (std::size_t i = 0; i < light.size(); ++i) {
    if (i % 4 == 0) {
      noiseState_ ^= noiseState_ >> 12;
      noiseState_ ^= noiseState_ << 25;
      noiseState_ ^= noiseState_ >> 27;
      picks = noiseState_ * 0x2545F4914F6CDD1DULL;
    }
    const float noise = sigma * normalSamples_[static_cast<std::size_t>(picks & 0xFFFFU)];
    picks >>= 16;
    const float value = light[i] + ambient + noise;
    image.pixels[i] = static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f);
  }
  return image;
}

}  // namespace korvel2::align
