// What a box keeps: per-channel register banks and tables, map slots and profiles. The virtual
// box and the view's mirror of real hardware hold it alike.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "box/cursor_registers.h"
#include "box/pattern_registers.h"
#include "box/register_banks.h"
#include "box/uniformity_registers.h"
#include "link/link_tables.h"

namespace korvel2::box {

inline constexpr int kUnityGain = 8191;
inline constexpr int kUniformityGridEntries = 640;  // rows 0..19 of 32 nodes

struct ChannelState {
  ChannelState();

  std::uint8_t reg(int bank, int address) const { return registers.at(bank, address); }
  std::uint8_t& reg(int bank, int address) { return registers.at(bank, address); }

  // Register state the program drives, read with each subject's decoder.
  std::uint8_t testPattern() const { return patternCodeIn(registers); }
  bool cursorVisible() const { return cursorVisibleIn(registers); }
  std::uint16_t cursorX() const { return cursorPositionIn(registers).x; }
  std::uint16_t cursorY() const { return cursorPositionIn(registers).y; }
  std::array<std::uint8_t, 3> cursorColour() const { return cursorColourIn(registers); }
  bool uniformityEnabled() const { return uniformityEnabledIn(registers); }

  void resetUniformity();

  RegisterBanks registers;
  std::uint8_t selectedBank = 0;
  UniformityNodeWrite nodeWrite;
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
