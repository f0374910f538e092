/*
 * Tracks at most one owed reply, as a pointer to its ExchangeStep with a subject and a deadline,
 * apart from the running exchange kind and the resync flag. sent() replaces any reply still owed,
 * and clear() resets all three.
 */
#include "link/active_exchange.h"

#include <algorithm>

namespace korvel2::link {

ExchangeSubject ExchangeSubject::coded(std::string_view code) {
  ExchangeSubject subject;
  // A code shorter than three characters leaves the rest zero, which awaitedName() reads as its
  // end.
  std::copy_n(code.begin(), std::min(code.size(), subject.code.size()), subject.code.begin());
  return subject;
}

void ActiveExchange::sent(const ExchangeStep& step, ExchangeSubject subject,
                          Clock::TimePoint deadline) {
  awaited_ = Awaited{&step, subject, deadline};
}

bool ActiveExchange::isAwaited(std::uint32_t replyCode) const {
  // False whenever nothing is owed.
  return awaited_ && static_cast<std::uint32_t>(awaited_->step->reply) == replyCode;
}

std::optional<Clock::TimePoint> ActiveExchange::deadline() const {
  if (!awaited_) {
    return std::nullopt;
  }
  return awaited_->deadline;
}

bool ActiveExchange::overdueAt(Clock::TimePoint at) const {
  // A deadline equal to `at` already counts as overdue.
  return awaited_ && awaited_->deadline <= at;
}

std::string ActiveExchange::awaitedName() const {
  if (!awaited_) {
    return {};
  }
  std::string name(awaited_->step->label);
  const ExchangeSubject& subject = awaited_->subject;
  if (subject.code[0] != 0) {
    name += ' ';
    name.append(subject.code.begin(), std::find(subject.code.begin(), subject.code.end(), '\0'));
  }
  if (subject.number >= 0) {
    name += ' ';
    name += std::to_string(subject.number);
  }
  return name;
}

void ActiveExchange::clear() {
  awaited_.reset();
  running_.reset();
  resynchronising_ = false;
}

}  // namespace korvel2::link
