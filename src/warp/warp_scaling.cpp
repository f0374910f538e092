/*
 * Rescales a stored warp block to another output size. Each point and corner offset is multiplied
 * by the new-to-old size ratio and rounded; the mode and cursor data are copied as they are.
 */
#include "warp/warp_scaling.h"

#include <cmath>

#include "warp/saturating.h"

namespace korvel2::warp {

namespace {

// Computes value * to / from in double and rounds to the nearest integer with halves going away
// from zero, then saturates to int32. For example, an offset of 10 going from 1920 to 1280 becomes
// 6.67, which rounds to 7. `from` is never zero here, because the check below returns first.
std::int32_t scaled(std::int32_t value, std::int32_t to, std::int32_t from) {
  return saturateToInt32(std::llround(static_cast<double>(value) * to / from));
}

}  // namespace

WarpFileChannel scaleWarpFileChannel(const WarpFileChannel& stored, std::int32_t width,
                                     std::int32_t height) {
  // Returns unset blocks and any non-positive stored size unchanged, which also keeps the divisor
  // in `scaled` above zero.
  if (stored.isUnset() || stored.OutputWidth <= 0 || stored.OutputHeight <= 0) {
    return stored;
  }
  WarpFileChannel fitted = stored;
  fitted.OutputWidth = width;
  fitted.OutputHeight = height;
  const auto scale = [&](OffsetPair offset) {
    return OffsetPair{scaled(offset.x, width, stored.OutputWidth),
                      scaled(offset.y, height, stored.OutputHeight)};
  };
  for (auto& column : fitted.GridOffset) {
    for (OffsetPair& offset : column) {
      offset = scale(offset);
    }
  }
  for (OffsetPair& corner : fitted.WarpCornerOffset) {
    corner = scale(corner);
  }
  return fitted;
}

}  // namespace korvel2::warp
