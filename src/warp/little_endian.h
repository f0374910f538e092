// Reading and writing signed 32-bit little-endian fields in byte buffers (undo records and
// the warp settings file), independent of the host's byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace korvel2::warp {

inline void putInt32LE(std::span<std::uint8_t> bytes, std::size_t offset, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) {
    bytes[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
}

inline std::int32_t getInt32LE(std::span<const std::uint8_t> bytes, std::size_t offset) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    bits |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
  }
  return static_cast<std::int32_t>(bits);
}

}  // namespace korvel2::warp
