/*
 * Reads one channel of box state into a ChannelOutput. The applied tables, pattern, cursor and
 * uniformity nodes are taken directly, and the identity tables are used when no pair was applied.
 * The picture values come from the kept parameter strings: each code is looked up in the adjust
 * picture-parameter table and its field parsed in that parameter's fixed four-character form.
 * Anything unknown or malformed keeps the ChannelPicture default.
 */
#include "view/channel_output.h"

#include <cctype>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "adjust/picture_parameters.h"
#include "box/box_state.h"
#include "box/pattern_registers.h"

namespace korvel2::view {
namespace {

using Parameters = std::map<std::string, std::string>;

bool isDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

int signOf(char c) {
  return c == '-' ? -1 : 1;
}

// "+050", "-300": a sign and three digits.
std::optional<int> parseIntegerField(std::string_view field) {
  // Exactly four characters with a leading sign: "+50" and "0050" give nullopt.
  if (field.size() != 4 || (field[0] != '+' && field[0] != '-') || !isDigit(field[1]) ||
      !isDigit(field[2]) || !isDigit(field[3])) {
    return std::nullopt;
  }
  // "-300" gives -1 * (3*100 + 0 + 0) = -300.
  return signOf(field[0]) * ((field[1] - '0') * 100 + (field[2] - '0') * 10 + (field[3] - '0'));
}

// "+2.2": a sign, a digit, a point and a digit, read as tenths (22).
std::optional<int> parseTenthsField(std::string_view field) {
  if (field.size() != 4 || (field[0] != '+' && field[0] != '-') || !isDigit(field[1]) ||
      field[2] != '.' || !isDigit(field[3])) {
    return std::nullopt;
  }
  // "+2.2" gives 1 * (2*10 + 2) = 22; "-0.5" gives -5.
  return signOf(field[0]) * ((field[1] - '0') * 10 + (field[3] - '0'));
}

// The picture values of a channel as the box holds them: every ParameterCommand it kept whose
// code is a picture parameter and whose field is in that parameter's form; the defaults for the
// rest.
adjust::ChannelPicture receivedPicture(const Parameters& parameters) {
  adjust::ChannelPicture picture;
  for (const auto& [code, field] : parameters) {
    const std::optional<adjust::PictureParameter> row = adjust::pictureParameterByCode(code);
    // Codes that are not picture parameters are skipped.
    if (!row) {
      continue;
    }
    // The form depends on the parameter: a tenths field kept for an integer parameter fails to
    // parse, and the default stays.
    const std::optional<int> value = row->encoding == adjust::ValueEncoding::Tenths
                                         ? parseTenthsField(field)
                                         : parseIntegerField(field);
    if (value) {
      // Assigns through the row's member pointer into the named field of picture.
      picture.*row->field = *value;
    }
  }
  return picture;
}

// The pattern selector's colours, in the order of box::kPatternCode (index 0 is "Off").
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
      // Row-major index; for r = 2, s = 3 the x entry is 512 and the y entry is 768.
      xTable[r * link::kWarpTableColumns + s] = static_cast<std::int16_t>(256 * r);
      yTable[r * link::kWarpTableColumns + s] = static_cast<std::int16_t>(256 * s);
    }
  }
}

ChannelOutput defaultChannelOutput(int channel, int width, int height) {
  // Built with a zero resolution, then the size is set directly, since channelOutputFromState only
  // copies it.
  ChannelOutput output = channelOutputFromState(box::ChannelState{}, channel, {});
  output.width = width;
  output.height = height;
  return output;
}

std::optional<Rgb> patternColour(std::uint8_t patternCode) {
  // Starts at 1 so that the code in the "Off" slot gives none; index i into kPatternColours needs
  // kPatternCode to have at most 8 entries.
  for (std::size_t i = 1; i < box::kPatternCode.size(); ++i) {
    if (box::kPatternCode[i] == patternCode) {
      return kPatternColours[i];
    }
  }
  return std::nullopt;
}

ChannelOutput channelOutputFromState(const box::ChannelState& state, int channel,
                                     link::Resolution output) {
  ChannelOutput out;
  out.channel = channel;
  out.width = output.width;
  out.height = output.height;
  // Both tables must be present; if only one was applied, both fall back to identity.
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
  // The first three entries are taken as red, green and blue.
  out.cursor.colour = {cursorColour[0], cursorColour[1], cursorColour[2]};

  // Parsed once and shared by all the picture groups below.
  const adjust::ChannelPicture p = receivedPicture(state.parameters);
  EdgeBlendZones& blend = out.edgeBlend;
  blend.width = {p.EdgeLeft, p.EdgeRight, p.EdgeTop, p.EdgeBottom};
  blend.shift = {p.EdgeLeftShift, p.EdgeRightShift, p.EdgeTopShift, p.EdgeBottomShift};
  blend.corner = {p.CornerTL, p.CornerTR, p.CornerBL, p.CornerBR};
  // Any nonzero marker value counts as shown.
  blend.marker = state.marker != 0;

  out.blendCurve = {p.GammaTrans, p.GammaGain, p.GammaBias};
  out.blackLevel.transition = {p.TransOffsetR, p.TransOffsetG, p.TransOffsetB};
  out.blackLevel.nonTransition = {p.NonTransOffsetR, p.NonTransOffsetG, p.NonTransOffsetB};
  out.colour.gain = {p.ColorGainR, p.ColorGainG, p.ColorGainB};
  out.colour.offset = {p.ColorOffsetR, p.ColorOffsetG, p.ColorOffsetB};

  out.uniformity.enabled = state.uniformityEnabled();
  out.uniformity.gain = state.uniformityGain;
  out.uniformity.offset = state.uniformityBias;

  VideoWallView& wall = out.videoWall;
  wall.hZoom = p.HZoom;
  wall.vZoom = p.VZoom;
  wall.hPan = p.HPan;
  wall.vPan = p.VPan;
  wall.overlap = {p.OverLapLeft, p.OverLapRight, p.OverLapTop, p.OverLapBottom};
  return out;
}

}  // namespace korvel2::view
