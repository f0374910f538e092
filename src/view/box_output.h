// What the whole box shows: each present channel's output, read from the box's state. For the
// virtual box call boxOutputFrom inside StateReader::inspect; for real hardware BoxMirror keeps
// the same state from the reports the program writes.
#pragma once

#include <array>
#include <optional>

#include "link/link_tables.h"
#include "link/report.h"
#include "view/channel_output.h"

namespace korvel2::box {
class BoxProtocol;
}

namespace korvel2::view {

inline constexpr int kBoxChannels = 4;

// The largest frame the position tables cover: one sample every 16 pixels, 125 x 78 samples.
inline constexpr int kMaxRenderWidth = (static_cast<int>(link::kWarpTableRows) - 1) * 16;
inline constexpr int kMaxRenderHeight = (static_cast<int>(link::kWarpTableColumns) - 1) * 16;

constexpr bool isRenderableResolution(int width, int height) {
  return width >= 1 && width <= kMaxRenderWidth && height >= 1 && height <= kMaxRenderHeight;
}

struct BoxOutput {
  // As the box reports them; 0 x 0 for an absent channel.
  std::array<link::Resolution, kBoxChannels> outputResolution{};
  // Present channels whose size the tables cover; the others are empty (the window can tell
  // the two apart by outputResolution).
  std::array<std::optional<ChannelOutput>, kBoxChannels> channels;

  friend bool operator==(const BoxOutput&, const BoxOutput&) = default;
};

// Every channel of `state` with the given output resolutions (0 x 0 = absent).
BoxOutput boxOutputFrom(const box::BoxProtocol& state,
                        const std::array<link::Resolution, kBoxChannels>& outputResolution);

// Every channel of a box's state, with the resolutions it was configured with.
BoxOutput boxOutputFrom(const box::BoxProtocol& state);

}  // namespace korvel2::view
