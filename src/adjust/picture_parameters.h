// Every picture parameter the window can send, described once: which value of a channel it
// is, the box's command code and how the value is written into it, the range the box takes,
// the default, where the parameter sits in its page's reset, and its name in a job file. The
// slider rows, the resets, the senders, the projector view's decoding and the job file all
// read this table, so a new parameter is one row here and one widget.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "adjust/channel_picture.h"

namespace korvel2::adjust {

using PictureField = std::int32_t ChannelPicture::*;

// How a value becomes the four characters of its command.
enum class ValueEncoding {
  Signed,  // "+022", "-300": a sign and three digits
  Tenths,  // 22 is written as the decimal fraction "2.2"
};

// The buttons that put a group of parameters back to their defaults. Zoom and pan have none.
enum class ResetGroup {
  None,
  EdgeWidth,
  EdgeShift,
  Corner,
  BlendCurve,
  OutsideBlack,
  BlendBlack,
  ColourGain,
  ColourOffset,
  Overlap,
};

struct PictureParameter {
  PictureField field;
  // The box's three-letter command code.
  std::string_view code;
  ValueEncoding encoding;
  // The values the box takes. A blend width is 0 (no blend) or smallestOn..maximum; for every
  // other parameter smallestOn equals minimum. A pan is further limited to 0..its zoom.
  std::int32_t minimum;
  std::int32_t smallestOn;
  std::int32_t maximum;
  std::int32_t defaultValue;
  // The command keeps the box busy: the link waits its short busy pause after it.
  bool busyAfter;
  ResetGroup resetGroup;
  // What the reset waits after sending this parameter before the next one.
  std::chrono::milliseconds resetGap;
  // The parameter's place in a job file: an object in the channel and a key in it.
  std::string_view jobSection;
  std::string_view jobKey;

  constexpr bool accepts(std::int32_t value) const {
    return value == minimum || (value >= smallestOn && value <= maximum);
  }
};

namespace detail {
using namespace std::chrono_literals;
using P = ChannelPicture;
using enum ValueEncoding;
using enum ResetGroup;
inline constexpr std::chrono::milliseconds kGap = 100ms;
inline constexpr std::chrono::milliseconds kCurveGap = 500ms;
inline constexpr std::chrono::milliseconds kFirstOverlapGap = 50ms;
inline constexpr std::chrono::milliseconds kOverlapGap = 500ms;
inline constexpr std::chrono::milliseconds kNoGap = 0ms;
}  // namespace detail

// In the order a channel's values are sent when a whole channel goes to the box, which is also
// the order of the slider rows: blend widths, shifts, curve, corners, black levels, colour,
// then the video wall with each zoom before its pan. Within a reset group the rows are in the
// order that reset sends them.
inline constexpr auto kPictureParameters = [] {
  using namespace detail;
  return std::array<PictureParameter, 35>{{
      {&P::EdgeLeft, "LEB", Signed, 0, 50, 800, 0, false, EdgeWidth, kGap, "edge_blend", "left"},
      {&P::EdgeRight, "REB", Signed, 0, 50, 800, 0, false, EdgeWidth, kGap, "edge_blend", "right"},
      {&P::EdgeTop, "TEB", Signed, 0, 50, 800, 0, false, EdgeWidth, kGap, "edge_blend", "top"},
      {&P::EdgeBottom, "BEB", Signed, 0, 50, 800, 0, false, EdgeWidth, kNoGap, "edge_blend",
       "bottom"},
      {&P::EdgeLeftShift, "EFL", Signed, 0, 0, 500, 0, false, EdgeShift, kGap, "edge_blend",
       "shift_left"},
      {&P::EdgeRightShift, "EFR", Signed, 0, 0, 500, 0, false, EdgeShift, kGap, "edge_blend",
       "shift_right"},
      {&P::EdgeTopShift, "EFT", Signed, 0, 0, 500, 0, false, EdgeShift, kGap, "edge_blend",
       "shift_top"},
      {&P::EdgeBottomShift, "EFB", Signed, 0, 0, 500, 0, false, EdgeShift, kNoGap, "edge_blend",
       "shift_bottom"},
      {&P::GammaTrans, "EBG", Tenths, 9, 9, 30, 22, true, BlendCurve, kCurveGap, "blend_curve",
       "gamma"},
      {&P::GammaGain, "EBA", Signed, 0, 0, 100, 50, true, BlendCurve, kCurveGap, "blend_curve",
       "gain"},
      {&P::GammaBias, "EBL", Tenths, 9, 9, 25, 22, true, BlendCurve, kNoGap, "blend_curve",
       "bias"},
      {&P::CornerTL, "OTL", Signed, -300, -300, 300, 0, false, Corner, kGap, "edge_blend",
       "corner_top_left"},
      {&P::CornerTR, "OTR", Signed, -300, -300, 300, 0, false, Corner, kGap, "edge_blend",
       "corner_top_right"},
      {&P::CornerBL, "OBL", Signed, -300, -300, 300, 0, false, Corner, kGap, "edge_blend",
       "corner_bottom_left"},
      {&P::CornerBR, "OBR", Signed, -300, -300, 300, 0, false, Corner, kNoGap, "edge_blend",
       "corner_bottom_right"},
      // The blend-zone black level resets red and green back to back; only blue waits.
      {&P::TransOffsetR, "ETR", Signed, 0, 0, 100, 0, false, BlendBlack, kNoGap, "black_level",
       "blend_red"},
      {&P::TransOffsetG, "ETG", Signed, 0, 0, 100, 0, false, BlendBlack, kGap, "black_level",
       "blend_green"},
      {&P::TransOffsetB, "ETB", Signed, 0, 0, 100, 0, false, BlendBlack, kNoGap, "black_level",
       "blend_blue"},
      {&P::NonTransOffsetR, "ENR", Signed, 0, 0, 100, 0, false, OutsideBlack, kGap,
       "black_level", "outside_red"},
      {&P::NonTransOffsetG, "ENG", Signed, 0, 0, 100, 0, false, OutsideBlack, kGap,
       "black_level", "outside_green"},
      {&P::NonTransOffsetB, "ENB", Signed, 0, 0, 100, 0, false, OutsideBlack, kNoGap,
       "black_level", "outside_blue"},
      {&P::ColorGainR, "EGR", Signed, 0, 0, 100, 50, false, ColourGain, kGap, "colour",
       "gain_red"},
      {&P::ColorGainG, "EGG", Signed, 0, 0, 100, 50, false, ColourGain, kGap, "colour",
       "gain_green"},
      {&P::ColorGainB, "EGB", Signed, 0, 0, 100, 50, false, ColourGain, kNoGap, "colour",
       "gain_blue"},
      {&P::ColorOffsetR, "EOR", Signed, 0, 0, 100, 50, false, ColourOffset, kGap, "colour",
       "offset_red"},
      {&P::ColorOffsetG, "EOG", Signed, 0, 0, 100, 50, false, ColourOffset, kGap, "colour",
       "offset_green"},
      {&P::ColorOffsetB, "EOB", Signed, 0, 0, 100, 50, false, ColourOffset, kNoGap, "colour",
       "offset_blue"},
      {&P::HZoom, "HZM", Signed, 0, 0, 14, 0, false, None, kNoGap, "video_wall", "zoom_h"},
      {&P::VZoom, "VZM", Signed, 0, 0, 14, 0, false, None, kNoGap, "video_wall", "zoom_v"},
      {&P::HPan, "HPN", Signed, 0, 0, 14, 0, false, None, kNoGap, "video_wall", "pan_h"},
      {&P::VPan, "VPN", Signed, 0, 0, 14, 0, false, None, kNoGap, "video_wall", "pan_v"},
      // The overlap reset waits after every edge, the last one included.
      {&P::OverLapLeft, "OLE", Signed, -900, -900, 900, 0, false, Overlap, kFirstOverlapGap,
       "video_wall", "overlap_left"},
      {&P::OverLapRight, "ORE", Signed, -900, -900, 900, 0, false, Overlap, kOverlapGap,
       "video_wall", "overlap_right"},
      {&P::OverLapTop, "OTE", Signed, -900, -900, 900, 0, false, Overlap, kOverlapGap,
       "video_wall", "overlap_top"},
      {&P::OverLapBottom, "OBE", Signed, -900, -900, 900, 0, false, Overlap, kOverlapGap,
       "video_wall", "overlap_bottom"},
  }};
}();

// The row of a field or of a command code; empty for a value that is not a sent parameter (the
// marker, the uniformity editor's state).
std::optional<PictureParameter> pictureParameter(PictureField field);
std::optional<PictureParameter> pictureParameterByCode(std::string_view code);

// The rows of one reset group, in the order that reset sends them.
std::span<const PictureParameter> resetGroupRows(ResetGroup group);

// The zoom a pan is limited by (HZoom for HPan, VZoom for VPan); empty for any other field.
std::optional<PictureField> zoomLimitingPan(PictureField pan);

// Whether every parameter of the picture is a value the box takes (a pan within its zoom).
// On failure names the first parameter that is not, as "section.key".
std::optional<std::string> firstValueOutOfRange(const ChannelPicture& picture);

}  // namespace korvel2::adjust
