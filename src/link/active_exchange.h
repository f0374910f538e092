// What the link waits for: the one report whose reply is still owed (with its deadline), the
// multi-step exchange that holds the link (a warp-table transfer or a Save to Box) and whether
// the link is resynchronising after a time-out.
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

class ActiveExchange {
 public:
  // --- The reply owed ------------------------------------------------------------------------
  bool awaiting() const { return awaited_.has_value(); }
  // A report of `step` went out; its reply is owed until `deadline`.
  void sent(const ExchangeStep& step, ExchangeSubject subject, Clock::TimePoint deadline);
  // Whether `replyCode` is the reply owed.
  bool isAwaited(std::uint32_t replyCode) const;
  // The reply owed arrived (or can no longer come): nothing is owed.
  void answered() { awaited_.reset(); }
  std::optional<Clock::TimePoint> deadline() const;
  // Whether the reply owed is overdue at `at`.
  bool overdueAt(Clock::TimePoint at) const;
  // The step whose reply is owed, as a time-out names it ("XTable chunk 27").
  std::string awaitedName() const;

  // --- The exchange that holds the link ------------------------------------------------------
  bool running() const { return running_.has_value(); }
  bool running(ExchangeKind kind) const { return running_ == kind; }
  void begin(ExchangeKind kind) { running_ = kind; }
  void end() { running_.reset(); }

  // --- Resynchronising -----------------------------------------------------------------------
  bool resynchronising() const { return resynchronising_; }
  void setResynchronising(bool on) { resynchronising_ = on; }

  // Nothing owed, nothing running, not resynchronising (a new connection starts so).
  void clear();

 private:
  struct Awaited {
    const ExchangeStep* step = nullptr;
    ExchangeSubject subject;
    Clock::TimePoint deadline;
  };
  std::optional<Awaited> awaited_;
  std::optional<ExchangeKind> running_;
  bool resynchronising_ = false;
};

}  // namespace korvel2::link
