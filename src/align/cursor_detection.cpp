#include "align/cursor_detection.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace korvel2::align {

namespace {

struct Blob {
  int area = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  // Sums of the weights and of the weighted positions.
  double weight = 0.0, weightedX = 0.0, weightedY = 0.0;
};

CursorDetection refuse(DetectionFailure failure, std::string message, int contrast, int area = 0) {
  CursorDetection result;
  result.failure = failure;
  result.message = std::move(message);
  result.contrast = contrast;
  result.area = area;
  return result;
}

// The 8-connected blob of over-threshold pixels around `start`, each pixel weighted by how far
// it rises above the threshold (so the weight fades to zero at the blob's rim and the
// centroid does not jump as the cursor moves by a fraction of a pixel). Visited pixels are
// cleared from `over`.
Blob collectBlob(const std::vector<int>& difference, std::vector<std::uint8_t>& over, int width,
                 int height, int threshold, int start, std::vector<int>& stack) {
  Blob blob;
  blob.left = blob.right = start % width;
  blob.top = blob.bottom = start / width;
  stack.clear();
  stack.push_back(start);
  over[static_cast<std::size_t>(start)] = 0;
  while (!stack.empty()) {
    const int index = stack.back();
    stack.pop_back();
    const int x = index % width;
    const int y = index / width;
    const double weight = difference[static_cast<std::size_t>(index)] - threshold + 1;
    ++blob.area;
    blob.weight += weight;
    blob.weightedX += weight * x;
    blob.weightedY += weight * y;
    blob.left = std::min(blob.left, x);
    blob.right = std::max(blob.right, x);
    blob.top = std::min(blob.top, y);
    blob.bottom = std::max(blob.bottom, y);
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx;
        const int ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= width || ny >= height) {
          continue;
        }
        const int neighbour = ny * width + nx;
        if (over[static_cast<std::size_t>(neighbour)] != 0) {
          over[static_cast<std::size_t>(neighbour)] = 0;
          stack.push_back(neighbour);
        }
      }
    }
  }
  return blob;
}

// The gap between two blobs' bounding boxes, in pixels (0 when they touch or overlap).
int boxGap(const Blob& a, const Blob& b) {
  const int across = std::max({0, b.left - a.right - 1, a.left - b.right - 1});
  const int down = std::max({0, b.top - a.bottom - 1, a.top - b.bottom - 1});
  return std::max(across, down);
}

// Blobs at most `gap` pixels apart are parts of one: a cursor outline the warp's sampling has
// thinned can break into pieces in the camera's picture.
void mergeNearbyBlobs(std::vector<Blob>& blobs, int gap) {
  bool merged = true;
  while (merged) {
    merged = false;
    for (std::size_t i = 0; i < blobs.size() && !merged; ++i) {
      for (std::size_t j = i + 1; j < blobs.size(); ++j) {
        if (boxGap(blobs[i], blobs[j]) > gap) {
          continue;
        }
        Blob& into = blobs[i];
        const Blob& part = blobs[j];
        into.area += part.area;
        into.weight += part.weight;
        into.weightedX += part.weightedX;
        into.weightedY += part.weightedY;
        into.left = std::min(into.left, part.left);
        into.right = std::max(into.right, part.right);
        into.top = std::min(into.top, part.top);
        into.bottom = std::max(into.bottom, part.bottom);
        blobs.erase(blobs.begin() + static_cast<std::ptrdiff_t>(j));
        merged = true;
        break;
      }
    }
  }
}

// The noise of the difference between two frames: the spread of the pixel differences, almost
// all of which are noise alone (the cursor covers a tiny part of the picture), taken robustly
// as 1.4826 times their median absolute value.
double differenceNoise(const GreyImage& hidden, const GreyImage& shown) {
  // The differences are 0..255: their median comes from a histogram, without sorting millions.
  std::array<std::size_t, 256> counts{};
  for (std::size_t i = 0; i < hidden.pixels.size(); ++i) {
    ++counts[static_cast<std::size_t>(std::abs(int{shown.pixels[i]} - int{hidden.pixels[i]}))];
  }
  const std::size_t middle = hidden.pixels.size() / 2;  // the element nth_element would place
  std::size_t seen = 0;
  int median = 0;
  for (std::size_t value = 0; value < counts.size(); ++value) {
    seen += counts[value];
    if (seen > middle) {
      median = static_cast<int>(value);
      break;
    }
  }
  return 1.4826 * median;
}

// The blob's centre from all the light the cursor adds around it, not only from its
// over-threshold core: a threshold halfway up the blurred edges moves with the cursor's
// sub-pixel phase, the whole light does not. Each pixel of the blob's box, grown by a margin
// that takes in the blurred rim, counts by how far it brightens beyond the noise.
Eigen::Vector2d refinedCentre(const GreyImage& hidden, const GreyImage& shown, const Blob& blob,
                              const std::vector<int>& difference) {
  constexpr int kMargin = 4;
  const double floor = std::max(1.0, 2.0 * differenceNoise(hidden, shown));
  const int left = std::max(0, blob.left - kMargin);
  const int right = std::min(hidden.width - 1, blob.right + kMargin);
  const int top = std::max(0, blob.top - kMargin);
  const int bottom = std::min(hidden.height - 1, blob.bottom + kMargin);
  double weight = 0.0, weightedX = 0.0, weightedY = 0.0;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const double w = difference[static_cast<std::size_t>(y) * hidden.width + x] - floor;
      if (w > 0.0) {
        weight += w;
        weightedX += w * x;
        weightedY += w * y;
      }
    }
  }
  if (weight <= 0.0) {
    return {blob.weightedX / blob.weight, blob.weightedY / blob.weight};
  }
  return {weightedX / weight, weightedY / weight};
}

}  // namespace

CursorDetection detectCursor(const GreyImage& hidden, const GreyImage& shown,
                             const DetectionSettings& settings) {
  if (!hidden.sameSize(shown) || hidden.width <= 0 || hidden.height <= 0 ||
      hidden.pixels.size() != static_cast<std::size_t>(hidden.width) * hidden.height ||
      shown.pixels.size() != hidden.pixels.size()) {
    return refuse(DetectionFailure::SizeMismatch,
                  "the frames with and without the cursor differ in size", 0);
  }
  const int width = hidden.width;
  const int height = hidden.height;
  const std::size_t count = hidden.pixels.size();

  std::vector<int> difference(count);
  int contrast = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const int rise = std::max(0, int{shown.pixels[i]} - int{hidden.pixels[i]});
    difference[i] = rise;
    contrast = std::max(contrast, rise);
  }
  if (contrast < settings.minimumContrast) {
    return refuse(DetectionFailure::NotSeen,
                  "not seen: the picture brightens by at most " + std::to_string(contrast) +
                      " grey levels where the cursor should be (at least " +
                      std::to_string(settings.minimumContrast) +
                      " needed); it is off the camera's picture, covered or too dark",
                  contrast);
  }

  const int threshold = std::max(1, static_cast<int>(settings.thresholdFraction * contrast + 0.5));
  std::vector<std::uint8_t> over(count);
  for (std::size_t i = 0; i < count; ++i) {
    over[i] = difference[i] >= threshold ? 1 : 0;
  }

  std::vector<Blob> blobs;
  int largestSpeck = 0;
  std::vector<int> stack;
  for (std::size_t i = 0; i < count; ++i) {
    if (over[i] == 0) {
      continue;
    }
    blobs.push_back(
        collectBlob(difference, over, width, height, threshold, static_cast<int>(i), stack));
  }
  mergeNearbyBlobs(blobs, settings.mergeGap);
  std::erase_if(blobs, [&](const Blob& blob) {
    if (blob.area >= settings.minimumArea) {
      return false;
    }
    largestSpeck = std::max(largestSpeck, blob.area);
    return true;
  });
  if (blobs.empty()) {
    return refuse(DetectionFailure::TooSmall,
                  "not seen: only specks of " + std::to_string(largestSpeck) +
                      " pixels brighten (at least " + std::to_string(settings.minimumArea) +
                      " needed); the cursor is too small or too faint in the camera's picture",
                  contrast, largestSpeck);
  }
  if (blobs.size() > 1) {
    return refuse(DetectionFailure::SeveralBlobs,
                  std::to_string(blobs.size()) +
                      " separate spots brighten with the cursor; a reflection or another "
                      "light is in the picture",
                  contrast);
  }
  const Blob& blob = blobs.front();
  const double maximumArea = settings.maximumAreaFraction * static_cast<double>(count);
  if (blob.area > maximumArea) {
    return refuse(DetectionFailure::TooLarge,
                  "an area of " + std::to_string(blob.area) +
                      " pixels brightens with the cursor, far more than a cursor covers; the "
                      "room's light or the camera's exposure changed",
                  contrast, blob.area);
  }
  if (blob.left == 0 || blob.top == 0 || blob.right == width - 1 || blob.bottom == height - 1) {
    return refuse(DetectionFailure::TouchesEdge,
                  "the cursor is cut by the edge of the camera's picture", contrast, blob.area);
  }

  CursorDetection result;
  result.centre = refinedCentre(hidden, shown, blob, difference);
  result.area = blob.area;
  result.contrast = contrast;
  return result;
}

}  // namespace korvel2::align
