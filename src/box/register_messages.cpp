/*
 * Builds and parses RegisterWrite and RegisterRead reports and the register reply. Writes place
 * pairs back to back from the payload start. Reads place addresses at every other byte, so the box
 * can put each address and its value into the same two positions. Writes and replies share one
 * parser, and the static_assert holds their layouts equal.
 */
#include "box/register_messages.h"

#include <algorithm>
#include <stdexcept>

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
  // The count fits a byte because at most 240 pairs pass the check above.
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
  // A count of 0 yields an empty list.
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

std::vector<std::uint8_t> lowerBankAddresses() {
  // Includes address 0, which the box answers with the requested bank rather than a stored value.
  std::vector<std::uint8_t> addresses(128);
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    addresses[i] = static_cast<std::uint8_t>(i);
  }
  return addresses;
}

std::vector<std::uint8_t> upperBankAddresses() {
  // 0x81 + 126 = 0xFF, so the 127 addresses end exactly at the last register without wrapping.
  std::vector<std::uint8_t> addresses(127);
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    addresses[i] = static_cast<std::uint8_t>(0x81 + i);
  }
  return addresses;
}

}  // namespace korvel2::box
