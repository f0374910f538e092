// The 12-character ASCII ParameterCommand ("S00", a three-letter code, a four-character value
// field, CR LF) carried at offset 33 of a report with command word 0x3001.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "link/report.h"

namespace korvel2::box {

// The four characters of the value field: a sign and three digits, "+2.2" for decimal
// fractions, or a fixed text such as "+001" or "W022".
using ValueField = std::array<char, 4>;

inline constexpr int kMaxParameterMagnitude = 999;

// Writes the sign and three digits of `value` into `field`. A value outside -999..999 cannot be
// written into three digits: it is a programming error and throws std::out_of_range rather
// than sending a malformed field.
void EncodeParameterValue(int value, std::span<char, 4> field);
ValueField EncodeParameterValue(int value);

// "+" and the value in tenths printed as one digit, a point and one digit: 22 gives "+2.2".
// Tenths outside 0..99 do not fit the field and throw std::out_of_range.
ValueField encodeDecimalFraction(int tenths);

// A fixed four-character field such as "+001" or "W022".
ValueField fixedField(std::string_view text);

// Fills report ID, command word 0x3001, byte 9 = channel and the text at 33..44. Byte 10 and
// everything else keep what an earlier command left. A code that is not exactly three
// characters is a programming error (std::invalid_argument).
void writeParameterCommand(link::Report& report, std::uint8_t channel, std::string_view code,
                           const ValueField& field);

// A ParameterCommand's text as the box reads it.
struct ParameterCommandText {
  std::string code;  // three capital letters
  ValueField value;
  friend bool operator==(const ParameterCommandText&, const ParameterCommandText&) = default;
};

// The text at 33..44 when it is "S00", three capital letters, four characters and CR LF; none
// for anything else (the box ignores such a command).
std::optional<ParameterCommandText> readParameterCommand(const link::Report& report);

// The codes of the command families, indexed as their senders' arguments.
namespace code {
inline constexpr std::array<std::string_view, 2> kZoom{"HZM", "VZM"};                   // direction
inline constexpr std::array<std::string_view, 2> kPan{"HPN", "VPN"};                    // direction
inline constexpr std::array<std::string_view, 4> kOverLap{"OLE", "ORE", "OTE", "OBE"};  // edge
inline constexpr std::array<std::string_view, 4> kEdgeBlend{"LEB", "REB", "TEB", "BEB"};  // side
inline constexpr std::array<std::string_view, 4> kEdgeShift{"EFL", "EFR", "EFT", "EFB"};  // side
inline constexpr std::array<std::string_view, 3> kTransOffset{"ETR", "ETG", "ETB"};       // colour
inline constexpr std::array<std::string_view, 3> kNonTransOffset{"ENR", "ENG", "ENB"};
inline constexpr std::array<std::string_view, 3> kColorGain{"EGR", "EGG", "EGB"};
inline constexpr std::array<std::string_view, 3> kColorBias{"EOR", "EOG", "EOB"};
inline constexpr std::string_view kBlendGamma = "EBG";
inline constexpr std::string_view kBlendGain = "EBA";
inline constexpr std::string_view kBlendBias = "EBL";
inline constexpr std::string_view kResetChannel = "RXT";
inline constexpr std::string_view kLoadWarpMap = "WPM";
inline constexpr std::string_view kServiceKey = "VKY";

// Corner codes keyed by the corner bit the edge-blend page uses: 1 TL, 2 TR, 4 BL, 8 BR.
// Throws std::invalid_argument for any other value.
std::string_view cornerCode(int cornerBit);
}  // namespace code

}  // namespace korvel2::box
