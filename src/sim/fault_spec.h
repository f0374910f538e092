// One misbehaviour of the virtual box given as text (`--virtual-box-fault FAULT`), aimed at the
// K-th report with a given command word:
//
//   late:CODE:K:MS   the reply to that report comes MS milliseconds late
//   drop:CODE:K      that report gets no reply
//   unplug:CODE:K    the box is unplugged when that report arrives, instead of replying
//
// CODE is the command word in hexadecimal (3001, 0x1001), K counts from 1 since the box was
// made.
#pragma once

#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sim/parse_result.h"

namespace korvel2::sim {

// The `occurrence`-th report with command word `commandWord`, counted from 1 since the box was
// made.
struct CommandOccurrence {
  std::uint32_t commandWord = 0;
  std::size_t occurrence = 0;

  auto operator<=>(const CommandOccurrence&) const = default;
};

struct FaultSpec {
  enum class Kind { Late, Drop, Unplug };

  // The largest K and MS the text may give.
  static constexpr std::size_t kLargestOccurrence = 1'000'000'000;
  static constexpr std::chrono::milliseconds kLongestLateness{600000};

  Kind kind = Kind::Drop;
  CommandOccurrence report;
  std::chrono::milliseconds lateness{0};  // Late only

  bool operator==(const FaultSpec&) const = default;
};

ParseResult<FaultSpec> parseFaultSpec(std::string_view text);

}  // namespace korvel2::sim
