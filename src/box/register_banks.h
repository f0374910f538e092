// The registers of one channel: 256 banks of 256 byte registers. Register 0x00 of every bank is
// the bank select, so the box keeps the selected bank apart and never stores into 0x00.
#pragma once

#include <cstdint>
#include <vector>

namespace korvel2::box {

inline constexpr int kBankCount = 256;
inline constexpr int kRegistersPerBank = 256;

class RegisterBanks {
 public:
  RegisterBanks() : values_(kBankCount * kRegistersPerBank, 0) {}

  std::uint8_t at(int bank, int address) const { return values_[index(bank, address)]; }
  std::uint8_t& at(int bank, int address) { return values_[index(bank, address)]; }

 private:
  static std::size_t index(int bank, int address) {
    return static_cast<std::size_t>(bank * kRegistersPerBank + address);
  }

  std::vector<std::uint8_t> values_;
};

}  // namespace korvel2::box
