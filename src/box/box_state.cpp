/*
 * Constructing a channel state and resetting uniformity both fill the first 640 gain and bias
 * entries with unity gain and zero bias.
 */
#include "box/box_state.h"

#include <algorithm>

namespace korvel2::box {

ChannelState::ChannelState() {
  resetUniformity();
}

void ChannelState::resetUniformity() {
  std::fill(uniformityGain.begin(), uniformityGain.begin() + kUniformityGridEntries, kUnityGain);
  std::fill(uniformityBias.begin(), uniformityBias.begin() + kUniformityGridEntries, 0);
}

}  // namespace korvel2::box
