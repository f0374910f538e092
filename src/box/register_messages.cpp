#include "box/register_messages.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace korvel2::box {

using link::CommandWord;
using link::Report;
namespace offset = link::offset;
namespace field = link::field;
using link::putU32;

void writeRegisterWrite(Report& report, std::uint8_t channel, std::span<const RegisterPair> pairs) {
  if (pairs.size() > kMaxRegisterPairs) {
    throw std::length_error("RegisterWrite holds at most 240 pairs");
  }
  report[offset::kReportId] = 0;
  putU32(report, offset::kWord, static_cast<std::uint32_t>(CommandWord::RegisterWrite));
  report[field::register_write::kChannel] = channel;
  report[field::register_write::kPairCount] = static_cast<std::uint8_t>(pairs.size());
  std::size_t at = field::register_write::kPairs;
  for (const RegisterPair& pair : pairs) {
    report[at++] = pair.address;
    report[at++] = pair.value;
  }
}

void writeRegisterRead(Report& report, std::uint8_t channel, std::uint8_t bankNumber,
                       std::span<const std::uint8_t> addresses) {
  if (addresses.size() > kMaxRegisterPairs) {
    throw std::length_error("RegisterRead holds at most 240 addresses");
  }
  report[offset::kReportId] = 0;
  putU32(report, offset::kWord, static_cast<std::uint32_t>(CommandWord::RegisterRead));
  report[field::register_read::kChannel] = channel;
  report[field::register_read::kAddressCount] = static_cast<std::uint8_t>(addresses.size());
  report[field::register_read::kBank] = bankNumber;
  std::size_t at = field::register_read::kAddresses;
  for (std::uint8_t address : addresses) {
    report[at] = address;
    at += 2;
  }
}

namespace {
// A register write and a register reply lay their pairs out alike.
static_assert(field::register_write::kPairCount == field::register_reply::kPairCount &&
              field::register_write::kPairs == field::register_reply::kPairs);

std::vector<RegisterPair> readPairs(const Report& report) {
  using namespace field::register_reply;
  // A count that would run past byte 512 is cut to the report: the reply is outside input.
  const std::size_t count = std::min<std::size_t>(report[kPairCount], kMaxRegisterPairs);
  std::vector<RegisterPair> pairs(count);
  for (std::size_t i = 0; i < count; ++i) {
    pairs[i] = {report[kPairs + 2 * i], report[kPairs + 2 * i + 1]};
  }
  return pairs;
}
}  // namespace

std::vector<RegisterPair> readRegisterReply(const Report& report) {
  return readPairs(report);
}

std::vector<RegisterPair> readRegisterWrite(const Report& report) {
  return readPairs(report);
}

namespace registers {

std::vector<RegisterPair> pattern(std::uint8_t patternCode) {
  return {bank(5), {0x52, patternCode}, bank(0)};
}

std::vector<RegisterPair> cursorVisibility(bool show) {
  return {bank(3), {0x40, static_cast<std::uint8_t>(0x8A + (show ? 1 : 0))}, bank(0)};
}

std::vector<RegisterPair> cursorPosition(std::uint16_t x, std::uint16_t y) {
  return {bank(3),
          {0x42, static_cast<std::uint8_t>(x & 0xFF)},
          {0x43, static_cast<std::uint8_t>(x >> 8)},
          {0x44, static_cast<std::uint8_t>(y & 0xFF)},
          {0x45, static_cast<std::uint8_t>(y >> 8)},
          bank(0)};
}

std::vector<RegisterPair> cursorColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return {bank(4), {0x38, red}, {0x48, green}, {0x58, blue}, bank(0)};
}

std::vector<RegisterPair> uniformityEnable(bool enable) {
  return {bank(1), {0x24, static_cast<std::uint8_t>(enable ? 1 : 0)}, bank(0)};
}

std::array<std::uint8_t, 9> packUniformityNode(int gain, int offset) {
  if (gain < 0 || gain > 16383) {
    throw std::out_of_range("uniformity gain " + std::to_string(gain) + " is outside 0..16383");
  }
  if (offset < -512 || offset > 511) {
    throw std::out_of_range("uniformity offset " + std::to_string(offset) +
                            " is outside -512..511");
  }
  const std::uint64_t offsetBits = static_cast<std::uint64_t>(offset) & 0x3FF;
  const std::uint64_t gainBits = static_cast<std::uint64_t>(gain) & 0x3FFF;
  // 72 bits: the low 64 in `low`, the top 8 in `high`.
  std::uint64_t low = offsetBits | (offsetBits << 10) | (offsetBits << 20) | (gainBits << 30) |
                      (gainBits << 44) | (gainBits << 58);
  const std::uint8_t high = static_cast<std::uint8_t>(gainBits >> 6);  // gain bits 6..13
  std::array<std::uint8_t, 9> bytes{};
  for (std::size_t i = 0; i < 8; ++i) {
    bytes[i] = static_cast<std::uint8_t>(low & 0xFF);
    low >>= 8;
  }
  bytes[8] = high;
  return bytes;
}

std::vector<RegisterPair> uniformityNode(int nodeIndex, int gain, int offset, std::uint8_t enable) {
  if (nodeIndex < 0 || nodeIndex >= 680) {
    throw std::out_of_range("uniformity node " + std::to_string(nodeIndex) +
                            " is outside the 680-entry table");
  }
  const auto data = packUniformityNode(gain, offset);
  std::vector<RegisterPair> pairs{bank(1),
                                  {0x24, 2},
                                  {0x25, static_cast<std::uint8_t>(nodeIndex & 0xFF)},
                                  {0x25, static_cast<std::uint8_t>(nodeIndex >> 8)}};
  for (std::uint8_t byte : data) {
    pairs.push_back({0x26, byte});
  }
  pairs.push_back({0x24, enable});
  pairs.push_back(bank(0));
  return pairs;
}

std::vector<RegisterPair> backToNormal() {
  return {bank(3),      {0x1A, 0x00}, {0x1B, 0x00}, {0x1C, 0x00}, {0x1D, 0x00},
          {0x40, 0x8A}, bank(4),      {0x38, 0xFF}, {0x48, 0xFF}, {0x58, 0xFF},
          bank(5),      {0x52, 0x00}, bank(0)};
}

}  // namespace registers

std::vector<std::uint8_t> lowerBankAddresses() {
  std::vector<std::uint8_t> addresses(128);
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    addresses[i] = static_cast<std::uint8_t>(i);
  }
  return addresses;
}

std::vector<std::uint8_t> upperBankAddresses() {
  std::vector<std::uint8_t> addresses(127);
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    addresses[i] = static_cast<std::uint8_t>(0x81 + i);
  }
  return addresses;
}

}  // namespace korvel2::box
