// What the virtual box keeps: per-channel register banks and tables, map slots and profiles.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "link/link_tables.h"

namespace korvel2::box {

inline constexpr int kBankCount = 256;
inline constexpr int kRegistersPerBank = 256;
inline constexpr int kUnityGain = 8191;
inline constexpr int kUniformityGridEntries = 640;  // rows 0..19 of 32 nodes

// A uniformity node being written through registers 0x24..0x26 of bank 1.
struct NodeWrite {
  bool active = false;
  int indexBytes = 0;
  int nodeIndex = 0;
  std::vector<std::uint8_t> data;
};

struct ChannelState {
  ChannelState();

  std::uint8_t reg(int bank, int address) const {
    return registers[bank * kRegistersPerBank + address];
  }
  std::uint8_t& reg(int bank, int address) { return registers[bank * kRegistersPerBank + address]; }

  // Register state the program drives.
  std::uint8_t testPattern() const { return reg(5, 0x52); }
  bool cursorVisible() const { return reg(3, 0x40) == 0x8B; }
  std::uint16_t cursorX() const;
  std::uint16_t cursorY() const;
  std::array<std::uint8_t, 3> cursorColour() const;
  bool uniformityEnabled() const { return reg(1, 0x24) == 1; }

  void resetUniformity();

  std::vector<std::uint8_t> registers;  // 256 banks x 256 registers
  std::uint8_t selectedBank = 0;
  NodeWrite nodeWrite;
  std::optional<link::WarpTable> appliedX;  // none until a 0x1003 applied tables
  std::optional<link::WarpTable> appliedY;
  link::UniformityTable uniformityGain{};
  link::UniformityTable uniformityBias{};
  std::uint8_t marker = 0;
  std::map<std::string, std::string> parameters;  // ParameterCommand code -> value field
};

struct MapSlot {
  bool saved = false;
  int channel = 0;
  std::optional<link::WarpTable> x;
  std::optional<link::WarpTable> y;
  link::UniformityTable gain{};
  link::UniformityTable bias{};
  std::uint8_t uniformityEnable = 0;
};

struct Profile {
  bool saved = false;
  ChannelState state;
};

}  // namespace korvel2::box
