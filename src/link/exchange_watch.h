// Time-outs of the acknowledged exchanges. The box's replies do not say which request they
// answer, only their code, so one exchange is watched per expected reply code.
//
// An exchange whose reply does not come within its time-out expires. From then on, replies of
// its kind are stale until an exchange of the same kind starts again: a late reply must not
// resume a transfer the user has already seen fail.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "link/clock.h"

namespace korvel2::link {

enum class ExchangeKind { WarpTable, SaveToBox, Parameter, None };

class ExchangeWatch {
 public:
  // A new exchange of `kind` starts: earlier replies of that kind are no longer stale.
  void start(ExchangeKind kind);
  // Names an exchange in the log: `what`, then `detail` when not empty, then `number` when not
  // negative. Both views must refer to static text; the string is only built on a time-out.
  struct Label {
    Label(std::string_view what = {}, int number = -1, std::string_view detail = {})
        : what(what), number(number), detail(detail) {}
    std::string text() const;

    std::string_view what;
    int number;
    std::string_view detail;
  };

  // Waits for `replyCode` until `deadline`; replaces an earlier wait for the same code.
  void arm(std::uint32_t replyCode, Clock::TimePoint deadline, Label label);
  // A reply arrived. False when it is stale and must be ignored; otherwise its wait ends.
  bool settle(std::uint32_t replyCode);
  // Ends every wait whose deadline has passed and returns their labels, oldest deadline first.
  std::vector<std::string> expire(Clock::TimePoint now);

 private:
  struct Wait {
    bool armed = false;
    Clock::TimePoint deadline;
    Label label;
  };
  // One wait per acknowledged reply code (see waitSlot); no allocation per exchange.
  static constexpr std::size_t kWaitSlots = 7;
  std::array<Wait, kWaitSlots> waits_{};
  std::array<bool, 3> stale_{};  // indexed by ExchangeKind
};

}  // namespace korvel2::link
