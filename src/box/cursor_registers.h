// The box's cursor: shown or hidden and its position in bank 3, its colour in bank 4. The
// encoders the link sends with and the decoders the box's state is read with, over the same
// register names.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "box/register_banks.h"
#include "box/register_messages.h"

namespace korvel2::box {

namespace cursor_register {
inline constexpr std::uint8_t kBank = 3;
inline constexpr std::uint8_t kVisibility = 0x40;  // kShown or kHidden
inline constexpr std::uint8_t kShown = 0x8B;
inline constexpr std::uint8_t kHidden = 0x8A;
inline constexpr std::uint8_t kXLow = 0x42;  // then x high, y low, y high
inline constexpr std::uint8_t kXHigh = 0x43;
inline constexpr std::uint8_t kYLow = 0x44;
inline constexpr std::uint8_t kYHigh = 0x45;
inline constexpr std::uint8_t kColourBank = 4;
inline constexpr std::array<std::uint8_t, 3> kColour{0x38, 0x48, 0x58};  // red, green, blue
}  // namespace cursor_register

struct CursorPosition {
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

namespace registers {
std::vector<RegisterPair> cursorVisibility(bool show);
std::vector<RegisterPair> cursorPosition(std::uint16_t x, std::uint16_t y);
std::vector<RegisterPair> cursorColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// Back to normal viewing: bank 3's 0x1A..0x1D cleared, the cursor hidden and white, no test
// pattern.
std::vector<RegisterPair> backToNormal();
}  // namespace registers

bool cursorVisibleIn(const RegisterBanks& banks);
CursorPosition cursorPositionIn(const RegisterBanks& banks);
std::array<std::uint8_t, 3> cursorColourIn(const RegisterBanks& banks);

}  // namespace korvel2::box
