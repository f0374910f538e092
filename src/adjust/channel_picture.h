#pragma once

#include <array>
#include <cstdint>

namespace korvel2::adjust {

// The picture adjustments of one output channel: edge blend, blend gamma and black level,
// colour gain and offset, the uniformity editor state and the video wall. The window keeps one
// per channel and shows the current channel's values; the box keeps its own copy, so nothing
// here is ever read back from it.
struct ChannelPicture {
  // Edge blend: widths (0 = no blend, otherwise 50..800), shifts (0..500), corners
  // (-300..300) and whether the box draws the blend-zone marker.
  std::int32_t EdgeMarker = 1;
  std::int32_t EdgeLeft = 0, EdgeRight = 0, EdgeTop = 0, EdgeBottom = 0;
  std::int32_t EdgeLeftShift = 0, EdgeRightShift = 0, EdgeTopShift = 0, EdgeBottomShift = 0;
  std::int32_t CornerTL = 0, CornerTR = 0, CornerBL = 0, CornerBR = 0;

  // Blend curve: gamma and offset in tenths (22 means 2.2), gain 0..100.
  std::int32_t GammaTrans = 22;
  std::int32_t GammaGain = 50;
  std::int32_t GammaBias = 22;

  // Black-level offsets inside (transition) and outside the blend zones, 0..100.
  std::int32_t TransOffsetR = 0, TransOffsetG = 0, TransOffsetB = 0;
  std::int32_t NonTransOffsetR = 0, NonTransOffsetG = 0, NonTransOffsetB = 0;

  // Colour gain and offset, 0..100.
  std::int32_t ColorGainR = 50, ColorGainG = 50, ColorGainB = 50;
  std::int32_t ColorOffsetR = 50, ColorOffsetG = 50, ColorOffsetB = 50;

  // Uniformity editor: node cursor, switch, auto-update mode and the last applied node values.
  std::int32_t UniCursorX = 0, UniCursorY = 0;
  std::int32_t UniEnable = 0;
  std::int32_t UniAutoUpdate = 1;
  std::int32_t UniLastGain = 8191;
  std::int32_t UniLastOffset = 0;

  // Video wall: zoom steps 0..14, pan 0..zoom, overlaps -900..900.
  std::int32_t HZoom = 0, VZoom = 0;
  std::int32_t HPan = 0, VPan = 0;
  std::int32_t OverLapLeft = 0, OverLapRight = 0, OverLapTop = 0, OverLapBottom = 0;

  friend bool operator==(const ChannelPicture&, const ChannelPicture&) = default;
};

inline constexpr int ChannelCount = 4;
using PictureSettings = std::array<ChannelPicture, ChannelCount>;

}  // namespace korvel2::adjust
