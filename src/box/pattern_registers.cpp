/*
 * Writes a pattern code into register 0x52 of bank 5 between bank selects that end on bank 0, and
 * reads that register back as the pattern a channel shows.
 */
#include "box/pattern_registers.h"

namespace korvel2::box {

namespace registers {
std::vector<RegisterPair> pattern(std::uint8_t patternCode) {
  return {bank(pattern_register::kBank), {pattern_register::kCode, patternCode}, bank(0)};
}
}  // namespace registers

std::uint8_t patternCodeIn(const RegisterBanks& banks) {
  return banks.at(pattern_register::kBank, pattern_register::kCode);
}

}  // namespace korvel2::box
