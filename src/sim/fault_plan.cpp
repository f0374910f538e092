/*
 * Keeps faults in sets and maps keyed by report number or by command occurrence, and each change
 * takes the one mutex. decideReply reads every fault under the same lock and settles each report
 * by a fixed precedence.
 */
#include "sim/fault_plan.h"

namespace korvel2::sim {

void FaultPlan::dropReplyTo(std::size_t reportNumber) {
  std::lock_guard lock(mutex_);
  dropped_.insert(reportNumber);
}

void FaultPlan::delayReplyTo(std::size_t reportNumber, link::Clock::Duration lateness) {
  std::lock_guard lock(mutex_);
  // A second delay for the same report replaces the first.
  delayed_[reportNumber] = lateness;
}

void FaultPlan::dropReplyTo(CommandOccurrence report) {
  std::lock_guard lock(mutex_);
  droppedCommands_.insert(report);
}

void FaultPlan::delayReplyTo(CommandOccurrence report, link::Clock::Duration lateness) {
  std::lock_guard lock(mutex_);
  delayedCommands_[report] = lateness;
}

void FaultPlan::unplugOn(CommandOccurrence report) {
  std::lock_guard lock(mutex_);
  unplugCommands_.insert(report);
}

void FaultPlan::add(const FaultSpec& fault) {
  switch (fault.kind) {
    case FaultSpec::Kind::Late:
      delayReplyTo(fault.report, fault.lateness);
      break;
    case FaultSpec::Kind::Drop:
      dropReplyTo(fault.report);
      break;
    case FaultSpec::Kind::Unplug:
      unplugOn(fault.report);
      break;
  }
}

void FaultPlan::stopAnswering(bool silent) {
  std::lock_guard lock(mutex_);
  silent_ = silent;
}

void FaultPlan::answerLate(link::Clock::Duration lateness) {
  std::lock_guard lock(mutex_);
  lateness_ = lateness;
}

FaultPlan::Decision FaultPlan::decideReply(std::size_t reportNumber,
                                           CommandOccurrence report) const {
  std::lock_guard lock(mutex_);
  // Unplugging outranks every other fault: nothing is acted on or sent.
  if (unplugCommands_.contains(report)) {
    return {true, false, {}};
  }
  // Silence or a drop is checked before any delay, so a report that is both dropped and delayed is
  // still dropped.
  if (silent_ || dropped_.contains(reportNumber) || droppedCommands_.contains(report)) {
    return {false, false, {}};
  }
  // A delay by report number beats one by command occurrence, and either beats lateness_. With
  // answerLate(50) and delayReplyTo(3, 200), report 3 waits 200 and every other report waits 50.
  if (const auto delayed = delayed_.find(reportNumber); delayed != delayed_.end()) {
    return {false, true, delayed->second};
  }
  if (const auto delayed = delayedCommands_.find(report); delayed != delayedCommands_.end()) {
    return {false, true, delayed->second};
  }
  return {false, true, lateness_};
}

bool FaultPlan::answering() const {
  std::lock_guard lock(mutex_);
  return !silent_;
}

}  // namespace korvel2::sim
