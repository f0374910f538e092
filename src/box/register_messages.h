// Register access payloads, both ways: RegisterWrite (0x2001) lists of (address, value) pairs
// and RegisterRead (0x2002) address lists, and the register reply. The register lists of each
// subject are in its own file (pattern_registers.h, cursor_registers.h,
// uniformity_registers.h).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "link/report.h"

namespace korvel2::box {

struct RegisterPair {
  std::uint8_t address = 0;
  std::uint8_t value = 0;
  friend bool operator==(const RegisterPair&, const RegisterPair&) = default;
};

// A pair with address 0x00 selects the bank for the pairs after it.
inline constexpr RegisterPair bank(std::uint8_t number) {
  return {0x00, number};
}

// Pairs or addresses that fit the payload area (33..512).
inline constexpr std::size_t kMaxRegisterPairs = link::kPayloadSize / 2;  // 240

// Byte 9 = channel, byte 10 = n, n pairs at 33. More than 240 pairs do not fit the report and
// throw std::length_error.
void writeRegisterWrite(link::Report& report, std::uint8_t channel,
                        std::span<const RegisterPair> pairs);

// Byte 9 = channel, byte 10 = n, byte 11 = bank, the addresses at 33, 35, 37, ...; the bytes
// between them keep what an earlier command left. More than 240 addresses throw.
void writeRegisterRead(link::Report& report, std::uint8_t channel, std::uint8_t bankNumber,
                       std::span<const std::uint8_t> addresses);

// The pairs of a register reply (0x2002): byte 10 pairs at 33, bounded to what the report holds.
std::vector<RegisterPair> readRegisterReply(const link::Report& report);
// The pairs of a register write (0x2001), read as the box reads them, with the same bound.
std::vector<RegisterPair> readRegisterWrite(const link::Report& report);

// Address lists of the register tool.
std::vector<std::uint8_t> lowerBankAddresses();  // 0x00..0x7F, 128 addresses
std::vector<std::uint8_t> upperBankAddresses();  // 0x81..0xFF, 127 addresses (0x80 is not read)

}  // namespace korvel2::box
