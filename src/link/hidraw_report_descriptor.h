// Report lengths from a HID report descriptor, for a backend that talks to the device node
// itself and so has no operating system to work them out.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "link/hid_transport.h"

namespace korvel2::link {

struct HidReportLayout {
  // The longest input and output report, each counted with one report ID byte in front (also
  // when the device numbers no reports and the byte is always 0).
  HidCaps caps;
  // Whether the descriptor declares report IDs. A device that does not sends its reports
  // without the ID byte, so a reader puts the 0 in front itself.
  bool numberedReports = false;
};

// The layout the descriptor declares; nullopt when an item runs past its end.
std::optional<HidReportLayout> parseHidReportDescriptor(std::span<const std::uint8_t> descriptor);

}  // namespace korvel2::link
