// How fast the virtual box answers (`--virtual-box-timing instant|usb|MS`).
//
// - Instant: a reply is readable as soon as its report was written (tests, benchmarks).
// - Usb: the pace of the real box on full-speed USB, which moves 64 bytes per 1 ms frame, so a
//   513-byte report spends 9 ms on the wire each way. A write takes 9 ms; the box acts on the
//   report at the write's end; its reply is readable 9 ms after the later of that moment and
//   the end of the previous reply's own 9 ms (replies go over the wire one at a time).
// - Fixed: every reply is readable `fixed` after its report arrived; writes take no time.
//
// Whatever the timing, replies are read in the order the box made them.
#pragma once

#include <chrono>
#include <string_view>

#include "sim/parse_result.h"

namespace korvel2::sim {

struct VirtualBoxTiming {
  enum class Kind { Instant, Usb, Fixed };

  // One 513-byte report over full-speed USB: nine 64-byte frames, one per millisecond.
  static constexpr std::chrono::milliseconds kUsbReportTime{9};
  // The longest fixed delay the command line accepts (ten minutes).
  static constexpr std::chrono::milliseconds kLongestFixed{600000};

  static VirtualBoxTiming instant() { return {}; }
  static VirtualBoxTiming usb() { return {Kind::Usb, {}}; }
  static VirtualBoxTiming fixedDelay(std::chrono::milliseconds delay) {
    return {Kind::Fixed, delay};
  }

  Kind kind = Kind::Instant;
  std::chrono::milliseconds fixed{0};  // Fixed only

  bool operator==(const VirtualBoxTiming&) const = default;
};

// "instant", "usb" or a whole number of milliseconds up to kLongestFixed.
ParseResult<VirtualBoxTiming> parseVirtualBoxTiming(std::string_view text);

}  // namespace korvel2::sim
