// Reads a fuzzer's bytes as a sequence of small values; past the end every read gives 0.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace korvel2::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}

  bool empty() const { return next_ >= bytes_.size(); }

  std::uint8_t byte() { return empty() ? 0 : bytes_[next_++]; }

  // Up to `count` bytes, fewer at the end.
  std::span<const std::uint8_t> take(std::size_t count) {
    const std::size_t available = std::min(count, bytes_.size() - std::min(next_, bytes_.size()));
    const auto taken = bytes_.subspan(std::min(next_, bytes_.size()), available);
    next_ += available;
    return taken;
  }

  std::span<const std::uint8_t> rest() { return take(bytes_.size()); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t next_ = 0;
};

}  // namespace korvel2::fuzz
