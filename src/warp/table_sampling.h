// Turns a channel's final grid into XTable and YTable: splines along every grid row and
// column, their crossings with each sample line, and the inverse mapping sampled every 16
// output pixels.
#pragma once

#include "warp/channel_warp.h"
#include "warp/warp_status.h"
#include "warp/warp_tables.h"

namespace korvel2::warp {

// Source positions are limited to these pixels; the words of the limits are 0xC001 (-1024),
// 0xBFC0 (3068, XTable) and 0xBFF0 (3071, YTable).
inline constexpr float kSourceMin = -1024.0f;
inline constexpr float kSourceMaxX = 3068.0f;
inline constexpr float kSourceMaxY = 3071.0f;

// The table word of a source position within the limits: sixteenths of a pixel, rounded
// (0.5 added, truncated toward zero), low 16 bits. Within the limits both steps are exact in
// float.
inline std::int16_t tableWord(float source) {
  const auto scaled = static_cast<std::int32_t>(source * 16.0f + 0.5f);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(scaled & 0xFFFF));
}

// Writes rows 0..BlockCountX, values 0..BlockCountY of both tables from FinalGrid and the
// channel's default grid; the rest of the tables keep what they held. Uses fixed-size work
// arrays only. Fails on a division by zero or a value that is not finite, with the tables
// written as far as the build got.
WarpStatus sampleWarpTables(const ChannelWarp& channel, const PointGrid& FinalGrid,
                            WarpTable& XTable, WarpTable& YTable);

}  // namespace korvel2::warp
