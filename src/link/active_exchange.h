// TransferBusy as an object: the one exchange the link waits on, the step whose reply it waits
// for and that step's deadline.
//
// At most one exchange is active. A new one replaces it; the replies the box still owes the
// replaced one act when they come (the reply code is all a reply carries), but nothing waits
// for them any more. An exchange whose deadline passes ends, and from then on replies of its
// kind are stale until an exchange of that kind begins again: a late reply must not resume a
// transfer the user has already seen fail.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "link/clock.h"
#include "link/exchange_table.h"

namespace korvel2::link {

// What a time-out names after the step's label: a number (first row, channel, slot) or a
// ParameterCommand's three-letter code.
struct ExchangeSubject {
  static ExchangeSubject numbered(int number) { return {number, {}}; }
  // `code` is a ParameterCommand code; its first three characters are kept.
  static ExchangeSubject coded(std::string_view code);

  int number = -1;             // none when negative
  std::array<char, 3> code{};  // none when all zero
};

// The exchange the link waits on: its kind, the step whose reply it waits for and that step's
// deadline (none before its first step went out, or once a disconnect cancelled it).
struct ExchangeInProgress {
  ExchangeKind kind = ExchangeKind::WarpTable;
  const ExchangeStep* awaiting = nullptr;
  ExchangeSubject subject;
  std::optional<Clock::TimePoint> deadline;
};

class ActiveExchange {
 public:
  // TransferBusy.
  bool active() const { return active_.has_value(); }
  bool waitingForReply() const { return active_ && active_->deadline.has_value(); }

  // Starts an exchange of `kind` in place of the active one. Replies of `kind` count again.
  void begin(ExchangeKind kind);
  // A report of `step` went to the box at `now`. If it is a step of the active exchange, that
  // exchange now waits for its reply until now + the step's time-out. A step of no active
  // exchange (sent on its own, or on a reply of a replaced exchange) is not waited for.
  void sent(const ExchangeStep& step, ExchangeSubject subject, Clock::TimePoint now);
  // False for a reply whose kind timed out and has not begun again: it must change nothing.
  bool accepts(std::uint32_t replyCode) const;
  // The box answered the last step (or any 0x3001): nothing is active any more.
  void end();
  // The connection ended: no reply can come, so nothing may time out. The exchange stays
  // active until the next connection ends it or a new one begins.
  void cancelDeadline();
  // If the deadline has passed at `now`: the exchange ends, its kind's replies become stale
  // and the step is named ("XTable chunk 27"). Otherwise nothing happens.
  std::optional<std::string> expire(Clock::TimePoint now);

 private:
  std::optional<ExchangeInProgress> active_;
  std::array<bool, kExchangeKinds> stale_{};  // indexed by ExchangeKind
};

}  // namespace korvel2::link
