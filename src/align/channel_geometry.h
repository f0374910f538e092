// A channel's frame as the alignment sees it: its output size and the default positions of
// its grid lines, laid out by the warp layer itself so both always agree.
#pragma once

#include <array>
#include <cstdint>

#include "warp/warp_geometry.h"
#include "warp/warp_status.h"

namespace korvel2::align {

struct ChannelGeometry {
  std::int32_t width = 0;
  std::int32_t height = 0;
  // Default output position of grid column k and grid row j (line 16 lies on the far edge).
  std::array<std::int32_t, warp::kGridLines> columnX{};
  std::array<std::int32_t, warp::kGridLines> rowY{};
};

// The geometry of a channel laid out at width x height; fails for a size the tables cannot
// hold.
warp::WarpResult<ChannelGeometry> channelGeometry(std::int32_t width, std::int32_t height);

}  // namespace korvel2::align
