// Misbehaviour on demand: which replies the virtual box drops, withholds or sends late.
// Safe to change from any thread while the box is in use.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <set>

#include "link/clock.h"

namespace korvel2::sim {

class FaultPlan {
 public:
  // Drops the reply to the `reportNumber`-th report the box receives (counted from 1 since the
  // box was made; see VirtualBox::reportsReceived()).
  void dropReplyTo(std::size_t reportNumber);
  // While set, the box still acts on reports but sends nothing.
  void stopAnswering(bool silent = true);
  // Every reply becomes readable this much clock time after its report arrived (0: at once).
  void answerLate(link::Clock::Duration lateness);
  // The reply to the `reportNumber`-th report only (counted as for dropReplyTo) becomes
  // readable this much clock time after it arrived; it overrides answerLate for that reply.
  void answerLateTo(std::size_t reportNumber, link::Clock::Duration lateness);

  struct Decision {
    bool send = true;
    link::Clock::Duration lateness{0};
  };
  Decision decideReply(std::size_t reportNumber) const;
  // Unsolicited notices are only held back by stopAnswering.
  bool answering() const;

 private:
  mutable std::mutex mutex_;
  std::set<std::size_t> dropped_;
  bool silent_ = false;
  link::Clock::Duration lateness_{0};
  std::map<std::size_t, link::Clock::Duration> latenessOf_;  // by report number
};

}  // namespace korvel2::sim
