#include "sim/fault_plan.h"

namespace korvel2::sim {

void FaultPlan::dropReplyTo(std::size_t reportNumber) {
  std::lock_guard lock(mutex_);
  dropped_.insert(reportNumber);
}

void FaultPlan::stopAnswering(bool silent) {
  std::lock_guard lock(mutex_);
  silent_ = silent;
}

void FaultPlan::answerLate(link::Clock::Duration lateness) {
  std::lock_guard lock(mutex_);
  lateness_ = lateness;
}

void FaultPlan::answerLateTo(std::size_t reportNumber, link::Clock::Duration lateness) {
  std::lock_guard lock(mutex_);
  latenessOf_[reportNumber] = lateness;
}

FaultPlan::Decision FaultPlan::decideReply(std::size_t reportNumber) const {
  std::lock_guard lock(mutex_);
  if (silent_ || dropped_.contains(reportNumber)) {
    return {false, {}};
  }
  const auto own = latenessOf_.find(reportNumber);
  return {true, own != latenessOf_.end() ? own->second : lateness_};
}

bool FaultPlan::answering() const {
  std::lock_guard lock(mutex_);
  return !silent_;
}

}  // namespace korvel2::sim
