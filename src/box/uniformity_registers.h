// Uniformity through registers of bank 1: 0x24 is the enable switch (1 on, 0 off) and, written
// with 2, opens a node write; two 0x25 bytes then give the node index (low first) and nine
// 0x26 bytes the node's 72 bits of data. The encoders the link sends with and the decoders the
// box reads them with.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "box/register_banks.h"
#include "box/register_messages.h"
#include "link/link_tables.h"

namespace korvel2::box {

namespace uniformity_register {
inline constexpr std::uint8_t kBank = 1;
inline constexpr std::uint8_t kControl = 0x24;  // enable switch, or kOpenNodeWrite
inline constexpr std::uint8_t kOpenNodeWrite = 2;
inline constexpr std::uint8_t kNodeIndex = 0x25;
inline constexpr std::uint8_t kNodeData = 0x26;
}  // namespace uniformity_register

inline constexpr int kUniformityNodes = static_cast<int>(link::kUniformityEntries);  // 680
inline constexpr int kMaxUniformityGain = 16383;
inline constexpr int kMinUniformityOffset = -512;
inline constexpr int kMaxUniformityOffset = 511;

struct UniformityNode {
  int gain = 0;    // 0..16383
  int offset = 0;  // -512..511
  friend bool operator==(const UniformityNode&, const UniformityNode&) = default;
};

namespace registers {
std::vector<RegisterPair> uniformityEnable(bool enable);
// Node gain 0..16383 and offset -512..511 packed three times each into 72 bits; node index
// 0..679. Values outside those ranges are programming errors (std::out_of_range).
std::vector<RegisterPair> uniformityNode(int nodeIndex, int gain, int offset, std::uint8_t enable);

// The nine data bytes of a uniformity node, least significant bit first: the 10-bit offset at
// bits 0, 10 and 20, the 14-bit gain at bits 30, 44 and 58.
std::array<std::uint8_t, 9> packUniformityNode(int gain, int offset);
}  // namespace registers

// The node in nine data bytes, read as the box reads them: the first copy of each value (the
// offset at bit 0, sign-extended from 10 bits, the gain at bit 30).
UniformityNode unpackUniformityNode(const std::array<std::uint8_t, 9>& data);

bool uniformityEnabledIn(const RegisterBanks& banks);

// A node write in progress, fed with each register written to bank 1: it gives the node and its
// index once the ninth data byte arrived. Writing 0x24 with anything but 2 ends it (that value
// is the enable switch); bytes beyond two index and nine data bytes are ignored.
class UniformityNodeWrite {
 public:
  struct Written {
    int index = 0;
    UniformityNode node;
  };

  std::optional<Written> take(std::uint8_t address, std::uint8_t value);

 private:
  bool open_ = false;
  int indexBytes_ = 0;
  int index_ = 0;
  std::vector<std::uint8_t> data_;
};

}  // namespace korvel2::box
