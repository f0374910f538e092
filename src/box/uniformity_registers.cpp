/*
 * Encodes uniformity register traffic for bank 1 and decodes it on the box's side. The encoders
 * return ordered register pairs: either a switch setting, or a node write made of an opening
 * control write, two index bytes, nine packed data bytes and a closing control write.
 * UniformityNodeWrite takes the same pairs one at a time. With unpackUniformityNode it recovers
 * the index and node once the ninth data byte arrives.
 */
#include "box/uniformity_registers.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace korvel2::box {

namespace registers {

std::vector<RegisterPair> uniformityEnable(bool enable) {
  using namespace uniformity_register;
  return {bank(kBank), {kControl, static_cast<std::uint8_t>(enable ? 1 : 0)}, bank(0)};
}

std::array<std::uint8_t, 9> packUniformityNode(int gain, int offset) {
  if (gain < 0 || gain > kMaxUniformityGain) {
    throw std::out_of_range("uniformity gain " + std::to_string(gain) + " is outside 0..16383");
  }
  if (offset < kMinUniformityOffset || offset > kMaxUniformityOffset) {
    throw std::out_of_range("uniformity offset " + std::to_string(offset) +
                            " is outside -512..511");
  }
  // Masking keeps the 10-bit two's-complement form: offset -1 becomes 0x3FF, while 511 stays
  // 0x1FF.
  const std::uint64_t offsetBits = static_cast<std::uint64_t>(offset) & 0x3FF;
  const std::uint64_t gainBits = static_cast<std::uint64_t>(gain) & 0x3FFF;
  // 72 bits: the low 64 in `low`, the top 8 in `high`.
  std::uint64_t low = offsetBits | (offsetBits << 10) | (offsetBits << 20) | (gainBits << 30) |
                      (gainBits << 44) | (gainBits << 58);
  // gainBits << 58 fits only gain bits 0..5 into the 64-bit word; the eight bits above them go to
  // the ninth byte.
  const std::uint8_t high = static_cast<std::uint8_t>(gainBits >> 6);  // gain bits 6..13
  std::array<std::uint8_t, 9> bytes{};
  for (std::size_t i = 0; i < 8; ++i) {
    bytes[i] = static_cast<std::uint8_t>(low & 0xFF);
    low >>= 8;
  }
  bytes[8] = high;
  return bytes;
}

std::vector<RegisterPair> uniformityNode(int nodeIndex, int gain, int offset, std::uint8_t enable) {
  using namespace uniformity_register;
  if (nodeIndex < 0 || nodeIndex >= kUniformityNodes) {
    throw std::out_of_range("uniformity node " + std::to_string(nodeIndex) +
                            " is outside the 680-entry table");
  }
  const auto data = packUniformityNode(gain, offset);
  std::vector<RegisterPair> pairs{bank(kBank),
                                  {kControl, kOpenNodeWrite},
                                  {kNodeIndex, static_cast<std::uint8_t>(nodeIndex & 0xFF)},
                                  {kNodeIndex, static_cast<std::uint8_t>(nodeIndex >> 8)}};
  for (std::uint8_t byte : data) {
    pairs.push_back({kNodeData, byte});
  }
  // In take() this control write also ends the node write opened above, because every control
  // write resets it.
  pairs.push_back({kControl, enable});
  pairs.push_back(bank(0));
  return pairs;
}

}  // namespace registers

UniformityNode unpackUniformityNode(const std::array<std::uint8_t, 9>& data) {
  std::uint64_t low = 0;
  for (int i = 7; i >= 0; --i) {
    low = (low << 8) | data[static_cast<std::size_t>(i)];
  }
  int offset = static_cast<int>(low & 0x3FF);
  // Sign extension from 10 bits: 0x3FF has bit 9 set and becomes -1, while 0x1FF stays 511. The
  // gain is taken from its first copy at bit 30, so data[8] is never read.
  if (offset & 0x200) {
    offset -= 0x400;
  }
  return {static_cast<int>((low >> 30) & 0x3FFF), offset};
}

bool uniformityEnabledIn(const RegisterBanks& banks) {
  // Only exactly 1 counts as on, so the node-write value 2 reads as off.
  return banks.at(uniformity_register::kBank, uniformity_register::kControl) == 1;
}

std::optional<UniformityNodeWrite::Written> UniformityNodeWrite::take(std::uint8_t address,
                                                                      std::uint8_t value) {
  using namespace uniformity_register;
  if (address == kControl) {
    *this = {};
    open_ = value == kOpenNodeWrite;
    return std::nullopt;
  }
  if (!open_) {
    return std::nullopt;
  }
  if (address == kNodeIndex && indexBytes_ < 2) {
    // The first index byte is the low one: 0x2A then 0x02 gives 0x22A, which is 554.
    index_ |= value << (8 * indexBytes_++);
    return std::nullopt;
  }
  if (address != kNodeData || data_.size() >= 9) {
    return std::nullopt;
  }
  data_.push_back(value);
  // An index of kUniformityNodes or more still collects all nine bytes but yields nothing.
  if (data_.size() < 9 || index_ >= kUniformityNodes) {
    return std::nullopt;
  }
  std::array<std::uint8_t, 9> bytes{};
  std::copy(data_.begin(), data_.end(), bytes.begin());
  return Written{index_, unpackUniformityNode(bytes)};
}

}  // namespace korvel2::box
