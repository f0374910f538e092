#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace korvel2::adjust {

// Uniformity correction nodes, 64 output pixels apart, 32 per row. Each channel has a gain
// table (0..16383, 8191 = unity) and an offset table (-512..511). Entries 640..679 lie beyond
// the 20 rows the program initialises; they start at 0 and are never reset, but they are part
// of what a Save to Box streams.
inline constexpr int UniformityGridColumns = 32;
inline constexpr int UniformityGridRows = 20;
inline constexpr int UniformityTableEntries = 680;
inline constexpr int UniformityNodeSpacing = 64;
inline constexpr std::int32_t UnityGain = 8191;

using UniformityTable = std::array<std::int32_t, UniformityTableEntries>;
using PerChannelUniformityTables = std::array<UniformityTable, 4>;

class UniformityTables {
 public:
  // Gain 8191 and offset 0 for every node of rows 0..19 of the channel.
  void InitUniformity(int channel);

  UniformityTable& UniGainTable(int channel) { return gain_.at(channel); }
  UniformityTable& UniBiasTable(int channel) { return bias_.at(channel); }
  const UniformityTable& UniGainTable(int channel) const { return gain_.at(channel); }
  const UniformityTable& UniBiasTable(int channel) const { return bias_.at(channel); }

  // All four channels at once, for the Save to Box transfer, which reads the current channel's
  // table at the moment each chunk is built.
  const PerChannelUniformityTables& allGainTables() const { return gain_; }
  const PerChannelUniformityTables& allBiasTables() const { return bias_; }

 private:
  PerChannelUniformityTables gain_{};
  PerChannelUniformityTables bias_{};
};

}  // namespace korvel2::adjust
