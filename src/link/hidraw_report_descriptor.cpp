/*
 * Walks a HID report descriptor item by item and works out the longest input and the longest
 * output report in bytes, with the report ID byte counted, and whether the device numbers its
 * reports. Global items set the field size, the field count and the report ID, and Push and Pop
 * save and restore those. Each Input or Output main item adds size times count bits to its report
 * ID's total. A truncated item gives nothing.
 */
#include "link/hidraw_report_descriptor.h"

#include <algorithm>
#include <map>
#include <vector>

namespace korvel2::link {

namespace {

// Item tags, with the item type (main 0, global 1) in bits 2-3 as the prefix byte has it.
constexpr std::uint8_t kMainInput = 0x80;
constexpr std::uint8_t kMainOutput = 0x90;
constexpr std::uint8_t kGlobalReportSize = 0x74;
constexpr std::uint8_t kGlobalReportId = 0x84;
constexpr std::uint8_t kGlobalReportCount = 0x94;
constexpr std::uint8_t kGlobalPush = 0xA4;
constexpr std::uint8_t kGlobalPop = 0xB4;
constexpr std::uint8_t kLongItem = 0xFE;

// Only the global values that affect report lengths; Push and Pop save and restore all three
// together.
struct GlobalState {
  std::uint32_t reportSize = 0;  // bits per field
  std::uint32_t reportCount = 0;
  std::uint32_t reportId = 0;
};

// Least significant byte first: bytes 01 02 give 0x0201, and no bytes give 0.
std::uint32_t littleEndian(std::span<const std::uint8_t> data) {
  std::uint32_t value = 0;
  for (std::size_t i = data.size(); i-- > 0;) {
    value = (value << 8) | data[i];
  }
  return value;
}

std::size_t longestReport(const std::map<std::uint32_t, std::uint64_t>& bitsById) {
  std::uint64_t longest = 0;
  for (const auto& [id, bits] : bitsById) {
    longest = std::max(longest, bits);
  }
  // Rounds bits up to bytes and adds the ID byte: 4096 bits give 512 + 1 = 513. With no reports in
  // that direction the length is 0.
  return bitsById.empty() ? 0 : static_cast<std::size_t>((longest + 7) / 8) + 1;
}

}  // namespace

std::optional<HidReportLayout> parseHidReportDescriptor(std::span<const std::uint8_t> descriptor) {
  GlobalState global;
  std::vector<GlobalState> pushed;
  bool numbered = false;
  std::map<std::uint32_t, std::uint64_t> inputBits;   // report ID -> bits
  std::map<std::uint32_t, std::uint64_t> outputBits;

  std::size_t at = 0;
  while (at < descriptor.size()) {
    const std::uint8_t prefix = descriptor[at];
    if (prefix == kLongItem) {
      // Long items carry nothing about report lengths: skip the size byte, the tag and the data.
      if (at + 3 > descriptor.size()) {
        return std::nullopt;
      }
      // A long item is the prefix, a data size byte, a tag byte and then the data.
      const std::size_t dataSize = descriptor[at + 1];
      if (at + 3 + dataSize > descriptor.size()) {
        return std::nullopt;
      }
      at += 3 + dataSize;
      continue;
    }
    static constexpr std::size_t kDataSizes[] = {0, 1, 2, 4};
    // The low two bits code the data size, where 3 means 4 bytes.
    const std::size_t dataSize = kDataSizes[prefix & 0x03];
    if (at + 1 + dataSize > descriptor.size()) {
      return std::nullopt;
    }
    const std::uint32_t value = littleEndian(descriptor.subspan(at + 1, dataSize));
    at += 1 + dataSize;

    // Masking off the size bits leaves the tag and type that the constants hold.
    switch (prefix & 0xFC) {
      case kGlobalReportSize:
        global.reportSize = value;
        break;
      case kGlobalReportCount:
        global.reportCount = value;
        break;
      case kGlobalReportId:
        global.reportId = value;
        numbered = true;
        break;
      case kGlobalPush:
        pushed.push_back(global);
        break;
      case kGlobalPop:
        // A Pop without a matching Push is ignored.
        if (!pushed.empty()) {
          global = pushed.back();
          pushed.pop_back();
        }
        break;
      case kMainInput:
        // Fields before any Report ID item count under ID 0; the 64-bit product cannot overflow.
        inputBits[global.reportId] += std::uint64_t{global.reportSize} * global.reportCount;
        break;
      case kMainOutput:
        outputBits[global.reportId] += std::uint64_t{global.reportSize} * global.reportCount;
        break;
      default:
        break;  // usages, collections, logical ranges and features do not change the lengths
    }
  }
  return HidReportLayout{{longestReport(inputBits), longestReport(outputBits)}, numbered};
}

}  // namespace korvel2::link
