/*
 * Reads and writes little-endian 16- and 32-bit fields at byte offsets in a Report, and blocks of
 * four resolution records built on those helpers. Each helper asserts that its field fits inside
 * the report.
 */
#include "link/report.h"

#include <cassert>

namespace korvel2::link {

std::uint16_t getU16(const Report& report, std::size_t at) {
  assert(at + 2 <= report.size());
  // The two bytes combine low byte first: 0x34 at `at` and 0x12 after it give 0x1234.
  return static_cast<std::uint16_t>(report[at] | (report[at + 1] << 8));
}

std::uint32_t getU32(const Report& report, std::size_t at) {
  assert(at + 4 <= report.size());
  // Each byte is widened before it is shifted, so 0x80 in the top byte yields 0x80000000 and never
  // passes through a negative int.
  return static_cast<std::uint32_t>(report[at]) |
         (static_cast<std::uint32_t>(report[at + 1]) << 8) |
         (static_cast<std::uint32_t>(report[at + 2]) << 16) |
         (static_cast<std::uint32_t>(report[at + 3]) << 24);
}

void putU16(Report& report, std::size_t at, std::uint16_t value) {
  assert(at + 2 <= report.size());
  report[at] = static_cast<std::uint8_t>(value & 0xFF);
  report[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void putU32(Report& report, std::size_t at, std::uint32_t value) {
  assert(at + 4 <= report.size());
  for (std::size_t i = 0; i < 4; ++i) {
    report[at + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
  }
}

std::array<Resolution, 4> readResolutions(const Report& report, std::size_t at) {
  std::array<Resolution, 4> records;
  for (std::size_t n = 0; n < records.size(); ++n) {
    // Record n takes four bytes, width at at+4n and height two bytes later; with `at` 33, the
    // third record (n = 2) is read from 41 and 43.
    records[n] = {getU16(report, at + 4 * n), getU16(report, at + 4 * n + 2)};
  }
  return records;
}

void writeResolutions(Report& report, std::size_t at, const std::array<Resolution, 4>& records) {
  for (std::size_t n = 0; n < records.size(); ++n) {
    putU16(report, at + 4 * n, records[n].width);
    putU16(report, at + 4 * n + 2, records[n].height);
  }
}

}  // namespace korvel2::link
