/*
 * Builds a BoxOutput from a box's protocol state. One overload takes the resolutions it is given;
 * the other reads them from the configuration of present channels and then calls the first.
 */
#include "view/box_output.h"

#include "box/box_protocol.h"

namespace korvel2::view {

BoxOutput boxOutputFrom(const box::BoxProtocol& state,
                        const std::array<link::Resolution, kBoxChannels>& outputResolution) {
  BoxOutput output;
  output.outputResolution = outputResolution;
  for (int ch = 0; ch < kBoxChannels; ++ch) {
    const link::Resolution size = outputResolution[static_cast<std::size_t>(ch)];
    // A channel outside the table limits keeps an empty slot, though its resolution is still
    // recorded above.
    if (isRenderableResolution(size.width, size.height)) {
      output.channels[static_cast<std::size_t>(ch)] =
          channelOutputFromState(state.channel(ch), ch, size);
    }
  }
  return output;
}

BoxOutput boxOutputFrom(const box::BoxProtocol& state) {
  std::array<link::Resolution, kBoxChannels> resolutions{};
  for (int ch = 0; ch < kBoxChannels; ++ch) {
    const box::ChannelSetup& setup = state.config().channels[static_cast<std::size_t>(ch)];
    // Absent channels stay 0 x 0, which fails isRenderableResolution, so their slot stays empty.
    if (setup.present) {
      resolutions[static_cast<std::size_t>(ch)] = setup.output;
    }
  }
  return boxOutputFrom(state, resolutions);
}

}  // namespace korvel2::view
