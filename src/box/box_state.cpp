#include "box/box_state.h"

#include <algorithm>

namespace korvel2::box {

ChannelState::ChannelState() : registers(kBankCount * kRegistersPerBank, 0) {
  resetUniformity();
}

std::uint16_t ChannelState::cursorX() const {
  return static_cast<std::uint16_t>(reg(3, 0x42) | (reg(3, 0x43) << 8));
}

std::uint16_t ChannelState::cursorY() const {
  return static_cast<std::uint16_t>(reg(3, 0x44) | (reg(3, 0x45) << 8));
}

std::array<std::uint8_t, 3> ChannelState::cursorColour() const {
  return {reg(4, 0x38), reg(4, 0x48), reg(4, 0x58)};
}

void ChannelState::resetUniformity() {
  std::fill(uniformityGain.begin(), uniformityGain.begin() + kUniformityGridEntries, kUnityGain);
  std::fill(uniformityBias.begin(), uniformityBias.begin() + kUniformityGridEntries, 0);
}

}  // namespace korvel2::box
