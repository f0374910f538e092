// Conversions that cannot overflow. Offsets come from files and long edit sessions, so
// sums of a default position and an offset, and positions turned back into offsets, are
// computed wide and pinned to the 32-bit range instead of wrapping (or being undefined).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace korvel2::warp {

inline constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

constexpr bool fitsInt32(std::int64_t value) {
  return value >= kInt32Min && value <= kInt32Max;
}

constexpr std::int32_t saturateToInt32(std::int64_t value) {
  return static_cast<std::int32_t>(value < kInt32Min   ? kInt32Min
                                   : value > kInt32Max ? kInt32Max
                                                       : value);
}

// Truncation toward zero, pinned to the 32-bit range; NaN gives 0.
inline std::int32_t truncateToInt32(double value) {
  if (std::isnan(value)) {
    return 0;
  }
  if (value <= static_cast<double>(kInt32Min)) {
    return static_cast<std::int32_t>(kInt32Min);
  }
  if (value >= static_cast<double>(kInt32Max)) {
    return static_cast<std::int32_t>(kInt32Max);
  }
  return static_cast<std::int32_t>(value);
}

// A default grid coordinate plus an offset, as the float the grid stores.
inline float offsetPosition(std::int32_t base, std::int32_t offset) {
  return static_cast<float>(static_cast<std::int64_t>(base) + offset);
}

}  // namespace korvel2::warp
