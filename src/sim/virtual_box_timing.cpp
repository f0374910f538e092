/*
 * Reads the timing option by trying the two keywords first, then a strict decimal millisecond
 * count up to kLongestFixed. Anything else gets a message listing the accepted forms.
 */
#include "sim/virtual_box_timing.h"

#include <string>

#include "sim/text_numbers.h"

namespace korvel2::sim {

ParseResult<VirtualBoxTiming> parseVirtualBoxTiming(std::string_view text) {
  if (text == "instant") {
    return {VirtualBoxTiming::instant(), {}};
  }
  if (text == "usb") {
    return {VirtualBoxTiming::usb(), {}};
  }
  // "0" is accepted and yields a Fixed timing of zero, which compares unequal to instant().
  if (const auto milliseconds =
          parseDecimal(text, static_cast<std::uint64_t>(VirtualBoxTiming::kLongestFixed.count()))) {
    return {VirtualBoxTiming::fixedDelay(std::chrono::milliseconds(*milliseconds)), {}};
  }
  return {std::nullopt, '"' + std::string(text) +
                            "\" is not a virtual box timing: use instant, usb or a whole number "
                            "of milliseconds from 0 to " +
                            std::to_string(VirtualBoxTiming::kLongestFixed.count())};
}

}  // namespace korvel2::sim
