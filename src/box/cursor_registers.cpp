/*
 * Builds the register-pair lists that drive the cursor and test pattern, and decodes the same
 * registers back out of a channel's RegisterBanks. Each encoder selects the bank it needs first
 * and ends with bank(0), so the box's selected bank is 0 again after every list.
 */
#include "box/cursor_registers.h"

#include "box/pattern_registers.h"

namespace korvel2::box {

namespace registers {

std::vector<RegisterPair> cursorVisibility(bool show) {
  using namespace cursor_register;
  return {bank(kBank), {kVisibility, show ? kShown : kHidden}, bank(0)};
}

std::vector<RegisterPair> cursorPosition(std::uint16_t x, std::uint16_t y) {
  using namespace cursor_register;
  // Positions are split into low then high bytes: x = 1000 sends 0xE8 then 0x03.
  return {bank(kBank),
          {kXLow, static_cast<std::uint8_t>(x & 0xFF)},
          {kXHigh, static_cast<std::uint8_t>(x >> 8)},
          {kYLow, static_cast<std::uint8_t>(y & 0xFF)},
          {kYHigh, static_cast<std::uint8_t>(y >> 8)},
          bank(0)};
}

std::vector<RegisterPair> cursorColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  using namespace cursor_register;
  return {bank(kColourBank), {kColour[0], red}, {kColour[1], green}, {kColour[2], blue}, bank(0)};
}

std::vector<RegisterPair> backToNormal() {
  using namespace cursor_register;
  // Switches bank three times in one list, and each bank pair has to precede the registers it
  // covers.
  return {bank(kBank),
          {0x1A, 0x00},
          {0x1B, 0x00},
          {0x1C, 0x00},
          {0x1D, 0x00},
          {kVisibility, kHidden},
          bank(kColourBank),
          {kColour[0], 0xFF},
          {kColour[1], 0xFF},
          {kColour[2], 0xFF},
          bank(pattern_register::kBank),
          {pattern_register::kCode, 0x00},
          bank(0)};
}

}  // namespace registers

bool cursorVisibleIn(const RegisterBanks& banks) {
  // Any value other than kShown, including the zero of a fresh bank, reads as hidden.
  return banks.at(cursor_register::kBank, cursor_register::kVisibility) == cursor_register::kShown;
}

CursorPosition cursorPositionIn(const RegisterBanks& banks) {
  using namespace cursor_register;
  // Rebuilds a 16-bit word from a low and a high register of bank 3, the inverse of
  // cursorPosition's split.
  const auto word = [&](std::uint8_t low, std::uint8_t high) {
    return static_cast<std::uint16_t>(banks.at(kBank, low) | (banks.at(kBank, high) << 8));
  };
  return {word(kXLow, kXHigh), word(kYLow, kYHigh)};
}

std::array<std::uint8_t, 3> cursorColourIn(const RegisterBanks& banks) {
  using namespace cursor_register;
  return {banks.at(kColourBank, kColour[0]), banks.at(kColourBank, kColour[1]),
          banks.at(kColourBank, kColour[2])};
}

}  // namespace korvel2::box
