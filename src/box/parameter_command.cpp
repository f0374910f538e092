/*
 * Encodes and decodes the fixed-layout ParameterCommand text. The encoders turn values into
 * four-character fields, and writeParameterCommand lays S00, the code, the field and CR LF into a
 * report. readParameterCommand checks the same layout on the box side. Out-of-range values and
 * codes of the wrong length throw rather than produce malformed text.
 */
#include "box/parameter_command.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>
#include <string>

namespace korvel2::box {

using link::CommandWord;
using link::Report;
namespace offset = link::offset;
namespace field = link::field;
using link::putU32;

void EncodeParameterValue(int value, std::span<char, 4> field) {
  if (value < -kMaxParameterMagnitude || value > kMaxParameterMagnitude) {
    throw std::out_of_range("ParameterCommand value " + std::to_string(value) +
                            " is outside -999..999");
  }
  // The digits are zero-filled first so short numbers are left-padded: -42 writes '-', then digits
  // from the right, giving "-042".
  field[1] = field[2] = field[3] = '0';
  field[0] = value < 0 ? '-' : '+';
  int magnitude = value < 0 ? -value : value;
  std::size_t position = 3;
  // A do-while, so zero still writes one digit and gives "+000".
  do {
    field[position] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    --position;
  } while (magnitude != 0);
}

ValueField EncodeParameterValue(int value) {
  ValueField field{};
  EncodeParameterValue(value, std::span<char, 4>(field));
  return field;
}

ValueField encodeDecimalFraction(int tenths) {
  if (tenths < 0 || tenths > 99) {
    throw std::out_of_range("decimal fraction " + std::to_string(tenths) +
                            " tenths does not fit one digit before the point");
  }
  // Tenths 5 gives "+0.5" and 99 gives "+9.9".
  return {'+', static_cast<char>('0' + tenths / 10), '.', static_cast<char>('0' + tenths % 10)};
}

ValueField fixedField(std::string_view text) {
  if (text.size() != 4) {
    throw std::invalid_argument("a value field is four characters");
  }
  return {text[0], text[1], text[2], text[3]};
}

void writeParameterCommand(Report& report, std::uint8_t channel, std::string_view code,
                           const ValueField& field) {
  if (code.size() != 3) {
    throw std::invalid_argument("a ParameterCommand code is three characters");
  }
  report[offset::kReportId] = 0;
  putU32(report, offset::kWord, static_cast<std::uint32_t>(CommandWord::ParameterCommand));
  report[field::parameter_command::kChannel] = channel;
  // Writes 12 bytes from kText: S00, three code characters, four value characters, CR and LF, with
  // no terminating null.
  char* text = reinterpret_cast<char*>(report.data() + field::parameter_command::kText);
  std::memcpy(text, "S00", 3);
  std::memcpy(text + 3, code.data(), 3);
  std::memcpy(text + 6, field.data(), 4);
  text[10] = '\r';
  text[11] = '\n';
}

std::string_view code::cornerCode(int cornerBit) {
  switch (cornerBit) {
    case 1:
      return "OTL";
    case 2:
      return "OTR";
    case 4:
      return "OBL";
    case 8:
      return "OBR";
    default:
      throw std::invalid_argument("corner must be 1, 2, 4 or 8");
  }
}

std::optional<ParameterCommandText> readParameterCommand(const Report& report) {
  const char* text = reinterpret_cast<const char*>(report.data() + field::parameter_command::kText);
  // isupper is given an unsigned char so that bytes above 0x7F are passed as valid values.
  const auto capital = [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; };
  // The four value characters are not checked, so any bytes there pass.
  if (std::memcmp(text, "S00", 3) != 0 || !capital(text[3]) || !capital(text[4]) ||
      !capital(text[5]) || text[10] != '\r' || text[11] != '\n') {
    return std::nullopt;
  }
  ParameterCommandText command{std::string(text + 3, 3), {}};
  std::copy_n(text + 6, command.value.size(), command.value.begin());
  return command;
}

}  // namespace korvel2::box
