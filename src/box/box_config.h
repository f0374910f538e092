// What a virtual box looks like from the outside: its channels, capabilities and versions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "link/report.h"

namespace korvel2::box {

struct ChannelSetup {
  bool present = false;  // an absent channel reports output 0 x 0
  link::Resolution output;
  link::Resolution input;
};

struct BoxConfig {
  std::array<ChannelSetup, 4> channels{};
  std::uint8_t edgeBlendCapability = 1;  // byte 9 of the information reply
  std::uint16_t boxType = 0;
  std::array<std::uint8_t, 3> version{0, 2, 5};  // logged as "Ver :517"
  std::size_t reportLength = link::kReportSize;  // input and output report length it claims

  // Four 1920 x 1080 channels with edge blending: the box `korvel2 --virtual-box` offers.
  static BoxConfig fourChannelPreset();
};

}  // namespace korvel2::box
