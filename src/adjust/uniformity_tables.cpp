/*
 * Resets one channel's gain and offset tables to unity gain and zero offset over the initialised
 * rows.
 */
#include "adjust/uniformity_tables.h"

#include <algorithm>

namespace korvel2::adjust {

void UniformityTables::InitUniformity(int channel) {
  constexpr int initialised = UniformityGridColumns * UniformityGridRows;
  // at() throws std::out_of_range for a channel outside 0..3.
  auto& gain = gain_.at(channel);
  auto& bias = bias_.at(channel);
  std::fill_n(gain.begin(), initialised, UnityGain);
  std::fill_n(bias.begin(), initialised, 0);
}

}  // namespace korvel2::adjust
