#include "sim/fault_plan.h"

namespace korvel2::sim {

void FaultPlan::dropReplyTo(std::size_t reportNumber) {
  std::lock_guard lock(mutex_);
  dropped_.insert(reportNumber);
}

void FaultPlan::delayReplyTo(std::size_t reportNumber, link::Clock::Duration lateness) {
  std::lock_guard lock(mutex_);
  delayed_[reportNumber] = lateness;
}

void FaultPlan::stopAnswering(bool silent) {
  std::lock_guard lock(mutex_);
  silent_ = silent;
}

void FaultPlan::answerLate(link::Clock::Duration lateness) {
  std::lock_guard lock(mutex_);
  lateness_ = lateness;
}

FaultPlan::Decision FaultPlan::decideReply(std::size_t reportNumber) const {
  std::lock_guard lock(mutex_);
  if (silent_ || dropped_.contains(reportNumber)) {
    return {false, {}};
  }
  if (const auto delayed = delayed_.find(reportNumber); delayed != delayed_.end()) {
    return {true, delayed->second};
  }
  return {true, lateness_};
}

bool FaultPlan::answering() const {
  std::lock_guard lock(mutex_);
  return !silent_;
}

}  // namespace korvel2::sim
