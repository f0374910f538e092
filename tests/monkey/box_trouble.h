// What the box and its cable do during a run: faults injected through the virtual box's fault
// plan (a reply dropped, the box silent for a while, replies late, one reply late or after the
// link's time-out), the cable pulled out during an action, pulled and put back between
// actions, and new resolutions the box reports.
//
// It also keeps the box's time. The link runs on a virtual clock, which moves only when told:
// while a fault keeps the link waiting, the clock hand moves the clock on (a second at a time
// for a reply that never comes, a tenth for late ones) whenever the link has made no progress
// for a moment of real time, so late replies arrive and the link's time-out ends the wait for a
// lost one. Without such a fault the hand stays still (a healthy box answers on its own),
// unless the link has waited a whole second of real time: then it is a stall, and time runs as
// for a lost reply. The hand runs on the window's event loop, so it also keeps time inside the
// window's own waits for the box.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstddef>
#include <map>

#include "link/clock.h"
#include "user_actions.h"

namespace korvel2::link {
class DeviceLink;
class VirtualClock;
}  // namespace korvel2::link

namespace korvel2::sim {
class VirtualBox;
}

namespace korvel2::monkey {

class Dice;
class RunFigures;

class BoxTrouble : public QObject {
 public:
  BoxTrouble(sim::VirtualBox& box, link::VirtualClock& clock, const link::DeviceLink& link,
             Dice& dice, RunFigures& figures);

  // One fault, chosen at random.
  Action injectFault();
  Action unplug();
  Action replug();
  // The box reports a new output or input resolution for one of its channels.
  Action newResolution();
  bool plugged() const;

  // Call before each action (an unplug planned for the action starts its timer) and after it
  // (faults that last some actions count down).
  void actionStarts();
  // Call once the action's input is done, before the window settles: an action over sooner
  // than the planned unplug still has the box pulled out within it, so the unplug is never
  // charged to the next action.
  void unplugIfDue();
  void actionEnded();

  // Whether a fault may have kept the box from answering during the current action: a time-out
  // then is the fault's doing, not the window's.
  bool mayLeaveUnanswered() const { return m_faultDuringAction || faultInEffect(); }
  // How often the link waited a second of real time for an answer that no fault held back.
  // The hand then moves the clock on as for a lost reply, so the link's time-out ends the wait.
  int stalls() const { return m_stalls; }

 private:
  // A report whose reply the plan drops or delays, and when its consequences are over.
  struct MarkedReply {
    link::Clock::Duration lateness{0};  // 0 for a dropped reply
    bool written = false;               // the box has received the report
    link::Clock::TimePoint settled{};   // once written: when a late reply has surely come
  };

  bool faultInEffect() const;
  void markReply(std::size_t reportNumber, link::Clock::Duration lateness);
  // Forgets the faults whose consequences are over: the link was seen idle after them.
  void forgetSettledFaults();
  // The clock hand's step.
  void tick();
  bool linkWaiting() const;

  sim::VirtualBox& m_box;
  link::VirtualClock& m_clock;
  const link::DeviceLink& m_link;
  Dice& m_dice;
  RunFigures& m_figures;

  int m_silentActions = 0;          // the box sends nothing for this many more actions
  int m_lateActions = 0;            // every reply is late for this many more actions
  bool m_silenceAftermath = false;  // exchanges begun while the box was silent may still wait
  bool m_lateAftermath = false;     // late replies may still be on their way
  link::Clock::Duration m_lateness{0};
  link::Clock::TimePoint m_lateRepliesDue{};
  std::map<std::size_t, MarkedReply> m_marked;  // by report number
  bool m_unplugPlanned = false;
  bool m_unplugDue = false;  // the current action's unplug has not happened yet
  bool m_faultDuringAction = false;
  bool m_stalled = false;  // the link waits for a healthy box: time runs until it ends
  int m_stalls = 0;

  QTimer m_hand;
  QElapsedTimer m_sinceProgress;
  std::size_t m_reportsSeen = 0;
};

}  // namespace korvel2::monkey
