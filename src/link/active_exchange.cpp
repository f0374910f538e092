#include "link/active_exchange.h"

#include <algorithm>

namespace korvel2::link {

namespace {
std::size_t indexOf(ExchangeKind kind) {
  return static_cast<std::size_t>(kind);
}
}  // namespace

ExchangeSubject ExchangeSubject::coded(std::string_view code) {
  ExchangeSubject subject;
  std::copy_n(code.begin(), std::min(code.size(), subject.code.size()), subject.code.begin());
  return subject;
}

void ActiveExchange::begin(ExchangeKind kind) {
  active_.emplace();
  active_->kind = kind;
  stale_[indexOf(kind)] = false;
}

void ActiveExchange::sent(const ExchangeStep& step, ExchangeSubject subject, Clock::TimePoint now) {
  if (!active_ || active_->kind != step.kind) {
    return;
  }
  active_->awaiting = &step;
  active_->subject = subject;
  active_->deadline = now + step.timeout;
}

bool ActiveExchange::accepts(std::uint32_t replyCode) const {
  const ExchangeStep* step = stepAwaiting(replyCode);
  return step == nullptr || !stale_[indexOf(step->kind)];
}

void ActiveExchange::end() {
  active_.reset();
}

void ActiveExchange::cancelDeadline() {
  if (active_) {
    active_->deadline.reset();
  }
}

std::optional<std::string> ActiveExchange::expire(Clock::TimePoint now) {
  if (!active_ || !active_->deadline || *active_->deadline > now) {
    return std::nullopt;
  }
  std::string name(active_->awaiting->label);
  const ExchangeSubject& subject = active_->subject;
  if (subject.code[0] != 0) {
    name += ' ';
    name.append(subject.code.begin(), std::find(subject.code.begin(), subject.code.end(), '\0'));
  }
  if (subject.number >= 0) {
    name += ' ';
    name += std::to_string(subject.number);
  }
  stale_[indexOf(active_->kind)] = true;
  active_.reset();
  return name;
}

}  // namespace korvel2::link
