#include "view/channel_output.h"

#include <cctype>
#include <map>
#include <string>
#include <string_view>

#include "link/parameter_command.h"
#include "link/register_lists.h"
#include "sim/box_state.h"

namespace korvel2::view {
namespace {

namespace code = link::code;

using Parameters = std::map<std::string, std::string>;

bool isDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

int signOf(char c) {
  return c == '-' ? -1 : 1;
}

// "+050", "-300": a sign and three digits.
std::optional<int> parseIntegerField(std::string_view field) {
  if (field.size() != 4 || (field[0] != '+' && field[0] != '-') || !isDigit(field[1]) ||
      !isDigit(field[2]) || !isDigit(field[3])) {
    return std::nullopt;
  }
  return signOf(field[0]) * ((field[1] - '0') * 100 + (field[2] - '0') * 10 + (field[3] - '0'));
}

// "+2.2": a sign, a digit, a point and a digit, read as tenths (22).
std::optional<int> parseTenthsField(std::string_view field) {
  if (field.size() != 4 || (field[0] != '+' && field[0] != '-') || !isDigit(field[1]) ||
      field[2] != '.' || !isDigit(field[3])) {
    return std::nullopt;
  }
  return signOf(field[0]) * ((field[1] - '0') * 10 + (field[3] - '0'));
}

void readInteger(const Parameters& parameters, std::string_view name, int& value) {
  const auto found = parameters.find(std::string(name));
  if (found != parameters.end()) {
    if (const std::optional<int> parsed = parseIntegerField(found->second)) {
      value = *parsed;
    }
  }
}

void readTenths(const Parameters& parameters, std::string_view name, int& value) {
  const auto found = parameters.find(std::string(name));
  if (found != parameters.end()) {
    if (const std::optional<int> parsed = parseTenthsField(found->second)) {
      value = *parsed;
    }
  }
}

template <std::size_t N>
void readIntegers(const Parameters& parameters, const std::array<std::string_view, N>& names,
                  std::array<int, N>& values) {
  for (std::size_t i = 0; i < N; ++i) {
    readInteger(parameters, names[i], values[i]);
  }
}

constexpr std::array<std::string_view, 4> kCornerCodes{"OTL", "OTR", "OBL", "OBR"};

// The pattern selector's colours, in the order of link::kPatternCode (index 0 is "Off").
constexpr std::array<Rgb, 8> kPatternColours{{
    {0x00, 0x00, 0x00},
    {0xFF, 0xFF, 0xFF},
    {0xFF, 0x00, 0x00},
    {0x00, 0xFF, 0x00},
    {0x00, 0x00, 0xFF},
    {0x00, 0xFF, 0xFF},
    {0xFF, 0x00, 0xFF},
    {0xFF, 0xFF, 0x00},
}};

}  // namespace

void fillIdentityTables(link::WarpTable& xTable, link::WarpTable& yTable) {
  for (std::size_t r = 0; r < link::kWarpTableRows; ++r) {
    for (std::size_t s = 0; s < link::kWarpTableColumns; ++s) {
      xTable[r * link::kWarpTableColumns + s] = static_cast<std::int16_t>(256 * r);
      yTable[r * link::kWarpTableColumns + s] = static_cast<std::int16_t>(256 * s);
    }
  }
}

ChannelOutput defaultChannelOutput(int channel, int width, int height) {
  ChannelOutput output = channelOutputFromState(sim::ChannelState{}, channel, {});
  output.width = width;
  output.height = height;
  return output;
}

std::optional<Rgb> patternColour(std::uint8_t patternCode) {
  for (std::size_t i = 1; i < link::kPatternCode.size(); ++i) {
    if (link::kPatternCode[i] == patternCode) {
      return kPatternColours[i];
    }
  }
  return std::nullopt;
}

ChannelOutput channelOutputFromState(const sim::ChannelState& state, int channel,
                                     link::Resolution output) {
  ChannelOutput out;
  out.channel = channel;
  out.width = output.width;
  out.height = output.height;
  out.tablesApplied = state.appliedX.has_value() && state.appliedY.has_value();
  if (out.tablesApplied) {
    out.xTable = *state.appliedX;
    out.yTable = *state.appliedY;
  } else {
    fillIdentityTables(out.xTable, out.yTable);
  }
  out.patternCode = state.testPattern();

  out.cursor.shown = state.cursorVisible();
  out.cursor.x = state.cursorX();
  out.cursor.y = state.cursorY();
  const auto cursorColour = state.cursorColour();
  out.cursor.colour = {cursorColour[0], cursorColour[1], cursorColour[2]};

  const Parameters& parameters = state.parameters;
  EdgeBlendZones& blend = out.edgeBlend;
  readIntegers(parameters, code::kEdgeBlend, blend.width);
  readIntegers(parameters, code::kEdgeShift, blend.shift);
  readIntegers(parameters, kCornerCodes, blend.corner);
  blend.marker = state.marker != 0;

  readTenths(parameters, code::kBlendGamma, out.blendCurve.gammaTenths);
  readInteger(parameters, code::kBlendGain, out.blendCurve.gain);
  readTenths(parameters, code::kBlendBias, out.blendCurve.biasTenths);

  readIntegers(parameters, code::kTransOffset, out.blackLevel.transition);
  readIntegers(parameters, code::kNonTransOffset, out.blackLevel.nonTransition);
  readIntegers(parameters, code::kColorGain, out.colour.gain);
  readIntegers(parameters, code::kColorBias, out.colour.offset);

  out.uniformity.enabled = state.uniformityEnabled();
  out.uniformity.gain = state.uniformityGain;
  out.uniformity.offset = state.uniformityBias;

  VideoWallView& wall = out.videoWall;
  readInteger(parameters, code::kZoom[0], wall.hZoom);
  readInteger(parameters, code::kZoom[1], wall.vZoom);
  readInteger(parameters, code::kPan[0], wall.hPan);
  readInteger(parameters, code::kPan[1], wall.vPan);
  readIntegers(parameters, code::kOverLap, wall.overlap);
  return out;
}

}  // namespace korvel2::view
