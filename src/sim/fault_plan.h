// Misbehaviour on demand: which replies the virtual box drops, withholds or sends late, and on
// which report it is unplugged. A fault is aimed either at the n-th report the box receives or
// at the K-th report with a given command word (see FaultSpec). Safe to change from any thread
// while the box is in use.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <set>

#include "link/clock.h"
#include "sim/fault_spec.h"

namespace korvel2::sim {

class FaultPlan {
 public:
  // Drops the reply to the `reportNumber`-th report the box receives (counted from 1 since the
  // box was made; see VirtualBox::reportsReceived()).
  void dropReplyTo(std::size_t reportNumber);
  // Sends the reply to the `reportNumber`-th report `lateness` of clock time after the report
  // arrived, whatever answerLate says for the others.
  void delayReplyTo(std::size_t reportNumber, link::Clock::Duration lateness);

  // The same, aimed at the K-th report with a command word.
  void dropReplyTo(CommandOccurrence report);
  void delayReplyTo(CommandOccurrence report, link::Clock::Duration lateness);
  // The box is unplugged as that report arrives: it neither acts on it nor replies.
  void unplugOn(CommandOccurrence report);
  // One of the three above, as the command line gives it.
  void add(const FaultSpec& fault);

  // While set, the box still acts on reports but sends nothing.
  void stopAnswering(bool silent = true);
  // Every reply becomes readable this much clock time after its report arrived (0: at once).
  void answerLate(link::Clock::Duration lateness);

  struct Decision {
    bool unplug = false;  // unplug instead of acting on the report
    bool send = true;
    link::Clock::Duration lateness{0};
  };
  // What to do with the `reportNumber`-th report, which is `report`.
  Decision decideReply(std::size_t reportNumber, CommandOccurrence report) const;
  // Unsolicited notices are only held back by stopAnswering.
  bool answering() const;

 private:
  mutable std::mutex mutex_;
  std::set<std::size_t> dropped_;
  std::map<std::size_t, link::Clock::Duration> delayed_;
  std::set<CommandOccurrence> droppedCommands_;
  std::map<CommandOccurrence, link::Clock::Duration> delayedCommands_;
  std::set<CommandOccurrence> unplugCommands_;
  bool silent_ = false;
  link::Clock::Duration lateness_{0};
};

}  // namespace korvel2::sim
