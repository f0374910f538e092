// The box's answer to the information request (reply 0x0002), read into named fields once, in
// the link, so nothing else has to know where a field sits in the report.
#pragma once

#include <array>
#include <cstdint>

#include "link/report.h"

namespace korvel2::link {

struct BoxInformation {
  // Whether the box can blend edges (the window offers the two edge-blend pages only then).
  bool edgeBlendCapable = false;
  // The box's type code; 602 shows the cursor on the current channel only.
  std::uint16_t boxType = 0;
  // Output and input resolution of each channel, CH 1 first; an output of 0 x 0 means the
  // channel is not there.
  std::array<Resolution, 4> output{};
  std::array<Resolution, 4> input{};

  friend bool operator==(const BoxInformation&, const BoxInformation&) = default;
};

BoxInformation parseInformationReply(const Report& reply);

// The version the box reports (reply 0x0001): its three bytes as one number, most significant
// first ("Ver :517" for 0, 2, 5).
unsigned parseVersionReply(const Report& reply);

}  // namespace korvel2::link
