/*
 * Shrinks a picture by box averaging and picks the scale to render at first. detailScale spreads a
 * fixed pixel budget over the placed channels. averageDown cuts the source into as many column and
 * row blocks as the target has pixels, and writes each block's mean per colour, rounded.
 */
#include "view/picture_averaging.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace korvel2::view {
namespace {

// The first `from` index of each of the `to` blocks, and the end: block i is
// [first[i], first[i + 1]), never empty while from >= to.
std::vector<int> blockStarts(int from, int to) {
  // Each start is i * from / to rounded down: from = 10, to = 3 gives 0, 3, 6, 10, which are
  // blocks of 3, 3 and 4. The max stops to = 0 from dividing by zero.
  std::vector<int> first(static_cast<std::size_t>(to) + 1);
  for (int i = 0; i <= to; ++i) {
    first[static_cast<std::size_t>(i)] =
        static_cast<int>(static_cast<long long>(i) * from / std::max(to, 1));
  }
  return first;
}

}  // namespace

double detailScale(const ViewLayout& layout, const BoxOutput& box) {
  double outputPixels = 0.0;
  for (const ChannelPlace& place : layout.places) {
    const auto& output = box.channels.at(static_cast<std::size_t>(place.channel));
    if (output) {
      outputPixels += static_cast<double>(output->width) * output->height;
    }
  }
  if (outputPixels <= 0.0) {
    return layout.scale;
  }
  // The square root is taken because the scale shrinks both sides: two 1920 x 1080 channels give
  // about 0.71, and together they fill the budget.
  return std::clamp(std::sqrt(kDetailBudget / outputPixels), layout.scale, 1.0);
}

void averageDown(const Picture& from, Picture& to) {
  if (from.width == to.width && from.height == to.height) {
    to.pixels = from.pixels;
    return;
  }
  if (from.width == 0 || from.height == 0) {
    std::fill(to.pixels.begin(), to.pixels.end(), kBlack);  // nothing to average
    return;
  }
  const std::vector<int> columns = blockStarts(from.width, to.width);
  const std::vector<int> rows = blockStarts(from.height, to.height);
  // Per shown column, the sums of red, green and blue over its block of the current rows.
  std::vector<std::uint32_t> sums(static_cast<std::size_t>(to.width) * 3);
  for (int y = 0; y < to.height; ++y) {
    std::fill(sums.begin(), sums.end(), 0u);
    const int firstRow = rows[static_cast<std::size_t>(y)];
    // A block has at least one row, which matters only when `to` is taller than `from` and blocks
    // would otherwise be empty; columns get the same treatment below.
    const int endRow = std::max(rows[static_cast<std::size_t>(y) + 1], firstRow + 1);
    for (int sourceY = firstRow; sourceY < endRow; ++sourceY) {
      const Pixel* source = from.row(sourceY);
      for (int x = 0; x < to.width; ++x) {
        std::uint32_t* sum = &sums[static_cast<std::size_t>(x) * 3];
        const int end = std::max(columns[static_cast<std::size_t>(x) + 1],
                                 columns[static_cast<std::size_t>(x)] + 1);
        for (int sourceX = columns[static_cast<std::size_t>(x)]; sourceX < end; ++sourceX) {
          const Pixel pixel = source[sourceX];
          sum[0] += (pixel >> 16) & 0xFF;
          sum[1] += (pixel >> 8) & 0xFF;
          sum[2] += pixel & 0xFF;
        }
      }
    }
    Pixel* target = to.row(y);
    for (int x = 0; x < to.width; ++x) {
      const int blockWidth = std::max(
          columns[static_cast<std::size_t>(x) + 1] - columns[static_cast<std::size_t>(x)], 1);
      const auto count = static_cast<std::uint32_t>(blockWidth * (endRow - firstRow));
      const std::uint32_t* sum = &sums[static_cast<std::size_t>(x) * 3];
      const auto mean = [&](int colour) {
        // The mean is rounded to the nearest value: reds 255, 255, 0, 0 in a 2 x 2 block sum to
        // 510, and (510 + 2) / 4 gives 128.
        return static_cast<std::uint8_t>((sum[colour] + count / 2) / count);
      };
      target[x] = packPixel({mean(0), mean(1), mean(2)});
    }
  }
}

}  // namespace korvel2::view
