// The test pattern: register 0x52 of bank 5 holds the pattern code (0x00 shows the picture).
// The encoder the link sends with and the decoder the box's state is read with.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "box/register_banks.h"
#include "box/register_messages.h"

namespace korvel2::box {

namespace pattern_register {
inline constexpr std::uint8_t kBank = 5;
inline constexpr std::uint8_t kCode = 0x52;
}  // namespace pattern_register

// Register value of each test pattern, indexed by the pattern selector's item (0 "Off" .. 7).
inline constexpr std::array<std::uint8_t, 8> kPatternCode{0x00, 0x77, 0x17, 0x27,
                                                          0x47, 0x67, 0x53, 0x37};

namespace registers {
std::vector<RegisterPair> pattern(std::uint8_t patternCode);
}  // namespace registers

// The pattern code a channel shows (0 for none).
std::uint8_t patternCodeIn(const RegisterBanks& banks);

}  // namespace korvel2::box
