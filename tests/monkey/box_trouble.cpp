/*
 * Carries out the box's faults, unplugs and resolution notices, and moves the virtual clock while
 * a fault keeps the link waiting. Each fault injectFault draws is written into the box's fault
 * plan and also kept here: counters for faults that last several actions, and per-report marks in
 * m_marked. Those counters are counted down by actionStarts and actionEnded, which also arms the
 * planned unplug. A 5 ms timer calls tick; tick first lets forgetSettledFaults clear marks whose
 * replies are settled while the link is idle, then reads the remaining counters, marks and
 * aftermath flags to choose a 1 s or a 100 ms step. faultInEffect reads the same state to tell
 * whether a time-out may be a fault's doing.
 */
#include "box_trouble.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "dice.h"
#include "link/device_link.h"
#include "link/report.h"
#include "run_figures.h"
#include "sim/virtual_box.h"

namespace korvel2::monkey {

namespace {

using namespace std::chrono_literals;

// How often the hand looks, how long the link must have been quiet before it moves the clock,
// and how far it moves it.
constexpr auto kHandInterval = 5ms;
constexpr qint64 kQuietBeforeMovingMs = 15;
// A healthy box answers within milliseconds; a wait this long is a stall.
constexpr qint64 kStallMs = 1000;
constexpr link::Clock::Duration kStepForLostReply = 1s;
constexpr link::Clock::Duration kStepForLateReply = 100ms;

// Truncates toward zero to whole milliseconds, so 1500 ms reads "1500 ms" and 999 µs reads "0 ms".
std::string milliseconds(link::Clock::Duration duration) {
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count()) +
         " ms";
}

// Plain sizes, so the table below can be constexpr; each is copied into a link::Resolution where
// it is used.
struct Resolution {
  std::uint16_t width;
  std::uint16_t height;
};

// Sizes a box may report, among them two the warp tables cannot hold.
constexpr Resolution kResolutions[] = {{1920, 1080}, {1280, 720}, {1024, 768},  {800, 600},
                                       {1984, 1232}, {1280, 800}, {2560, 1600}, {0, 0}};

}  // namespace

BoxTrouble::BoxTrouble(sim::VirtualBox& box, link::VirtualClock& clock,
                       const link::DeviceLink& link, Dice& dice, RunFigures& figures)
    : m_box(box), m_clock(clock), m_link(link), m_dice(dice), m_figures(figures) {
  // Started here so that tick's elapsed() is measured from a valid start before any progress is
  // seen.
  m_sinceProgress.start();
  m_hand.setInterval(kHandInterval);
  // With this as the context object, the connection ends when this object is destroyed.
  connect(&m_hand, &QTimer::timeout, this, [this] { tick(); });
  m_hand.start();
}

bool BoxTrouble::plugged() const {
  return m_box.plugged();
}

// --- Faults ---------------------------------------------------------------------------------

void BoxTrouble::markReply(std::size_t reportNumber, link::Clock::Duration lateness) {
  m_marked[reportNumber] = MarkedReply{lateness};
}

Action BoxTrouble::injectFault() {
  // The number of the report the box will receive next, in the same counting as reportsReceived:
  // after 10 reports it is 11, so target falls in 11..131.
  const std::size_t next = m_box.reportsReceived() + 1;
  // Most reports belong to table transfers (85 per warp transfer), so the mark lands in one now
  // and then, at any of its steps.
  const std::size_t target = next + static_cast<std::size_t>(m_dice.between(0, 120));
  std::string fault;
  std::string detail;
  // The weights add up to 110, so a dropped reply comes about 27% of the time and the planned
  // unplug (index 5) about 14%.
  switch (m_dice.weighted({30, 20, 15, 20, 10, 15})) {
    case 0:
      m_box.faults().dropReplyTo(target);
      // A zero lateness is what marks a dropped reply: tick counts it as lost, not late.
      markReply(target, {});
      fault = "drop a reply";
      detail = "to report " + std::to_string(target);
      break;
    case 1:
      // Counted down in actionEnded, which turns the box's answers back on when the count reaches
      // zero.
      m_silentActions = m_dice.between(1, 3);
      m_box.faults().stopAnswering(true);
      fault = "stop answering";
      detail = "for " + std::to_string(m_silentActions) + " actions";
      break;
    case 2: {
      const link::Clock::Duration lateness = std::chrono::milliseconds(m_dice.between(1, 150));
      m_lateActions = m_dice.between(1, 4);
      m_box.faults().answerLate(lateness);
      // Kept so actionEnded can tell how long replies sent during the late spell may still be
      // arriving.
      m_lateness = lateness;
      fault = "answer late";
      detail =
          "by " + milliseconds(lateness) + " for " + std::to_string(m_lateActions) + " actions";
      break;
    }
    case 3: {
      const link::Clock::Duration lateness = std::chrono::milliseconds(m_dice.between(20, 1900));
      m_box.faults().delayReplyTo(target, lateness);
      markReply(target, lateness);
      fault = "answer one reply late";
      detail = "report " + std::to_string(target) + " by " + milliseconds(lateness);
      break;
    }
    case 4: {
      // Later than the link waits: the reply comes after the link has given up.
      const link::Clock::Duration lateness =
          link::DeviceLink::kReplyTimeout + std::chrono::milliseconds(m_dice.between(100, 3000));
      m_box.faults().delayReplyTo(target, lateness);
      markReply(target, lateness);
      fault = "answer one reply after the time-out";
      detail = "report " + std::to_string(target) + " by " + milliseconds(lateness);
      break;
    }
    default:
      // Only planned here; actionStarts arms the unplug for the next action.
      m_unplugPlanned = true;
      fault = "unplug during the next action";
      break;
  }
  // The action that injects the fault counts as one the fault may leave unanswered.
  m_faultDuringAction = true;
  m_figures.countFault(fault);
  // detail stays empty only for the unplug, so no trailing space follows its text, e.g. "drop a
  // reply to report 42".
  return {"box fault", fault + (detail.empty() ? "" : " " + detail)};
}

Action BoxTrouble::unplug() {
  m_box.unplug();
  return {"unplug", "the cable is pulled"};
}

Action BoxTrouble::replug() {
  m_box.plug();
  return {"replug", "the cable is put back"};
}

Action BoxTrouble::newResolution() {
  // Channels are 0..3 here and are shown as CH 1..4 in the description.
  const int channel = m_dice.below(4);
  const Resolution size = kResolutions[m_dice.below(static_cast<int>(std::size(kResolutions)))];
  const link::Resolution resolution{size.width, size.height};
  // 70% of the notices are for an output.
  const bool output = m_dice.chance(0.7);
  if (output) {
    m_box.setOutputResolution(channel, resolution);
  } else {
    m_box.setInputResolution(channel, resolution);
  }
  // The box already holds the new size when its notice goes out.
  m_box.sendResolutionNotice(
      output ? link::ReplyCode::OutputResolutionChanged : link::ReplyCode::InputResolutionChanged,
      channel);
  return {"box resolution notice",
          std::string(output ? "output " : "input ") + "of CH " + std::to_string(channel + 1) +
              ": " + std::to_string(size.width) + "x" + std::to_string(size.height)};
}

// --- Actions and the faults' lifetime -------------------------------------------------------

void BoxTrouble::actionStarts() {
  // Recomputed at each start, so the flag drops back to false once every earlier fault has
  // settled.
  m_faultDuringAction = faultInEffect();
  if (m_unplugPlanned) {
    m_unplugPlanned = false;
    m_faultDuringAction = true;
    m_unplugDue = true;
    // Unplugs 0..20 ms of real time into the action. If unplugIfDue is called first, m_unplugDue
    // is already false when the timer fires, and it does nothing.
    QTimer::singleShot(std::chrono::milliseconds(m_dice.between(0, 20)), this,
                       [this] { unplugIfDue(); });
  }
}

void BoxTrouble::unplugIfDue() {
  // The plugged() check keeps a cable that is already out from being pulled again.
  if (m_unplugDue && m_box.plugged()) {
    m_box.unplug();
  }
  m_unplugDue = false;
}

void BoxTrouble::actionEnded() {
  // Decremented only while positive. At zero the box answers again, but exchanges begun during the
  // silence may still be waiting, hence the aftermath flag.
  if (m_silentActions > 0 && --m_silentActions == 0) {
    m_box.faults().stopAnswering(false);
    m_silenceAftermath = true;
  }
  if (m_lateActions > 0 && --m_lateActions == 0) {
    m_box.faults().answerLate({});
    // Replies sent up to now still come late.
    m_lateRepliesDue = m_clock.now() + m_lateness;
    m_lateAftermath = true;
  }
  forgetSettledFaults();
}

bool BoxTrouble::linkWaiting() const {
  return m_link.Connected() && m_link.TransferBusy();
}

void BoxTrouble::forgetSettledFaults() {
  const std::size_t received = m_box.reportsReceived();
  const link::Clock::TimePoint now = m_clock.now();
  for (auto& [number, reply] : m_marked) {
    // A report counts as written once the box has received that many reports; its settle time is
    // taken from when this is first seen. A dropped reply (zero lateness) settles at once.
    if (!reply.written && received >= number) {
      reply.written = true;
      reply.settled = now + reply.lateness;
    }
  }
  if (linkWaiting()) {
    return;  // what waits may still be a fault's doing
  }
  // Drops only marks that are written and settled. Marks for reports not yet received stay, and so
  // keep faultInEffect true.
  std::erase_if(m_marked, [&](const auto& entry) {
    return entry.second.written && entry.second.settled <= now;
  });
  m_silenceAftermath = false;
  if (now >= m_lateRepliesDue) {
    m_lateAftermath = false;
  }
}

bool BoxTrouble::faultInEffect() const {
  return m_silentActions > 0 || m_lateActions > 0 || m_silenceAftermath || m_lateAftermath ||
         !m_marked.empty() || m_unplugPlanned;
}

// --- The clock hand -------------------------------------------------------------------------

void BoxTrouble::tick() {
  // Runs first, so faults that are already over don't make this tick move the clock.
  forgetSettledFaults();
  if (!linkWaiting()) {
    m_stalled = false;
    return;
  }
  const std::size_t reports = m_box.reportsReceived();
  // Any new report counts as progress: the quiet timer restarts and the clock stays put.
  if (reports != m_reportsSeen) {
    m_reportsSeen = reports;
    m_sinceProgress.restart();
    return;
  }
  if (m_sinceProgress.elapsed() < kQuietBeforeMovingMs) {
    return;
  }
  const bool lost =
      m_silentActions > 0 || m_silenceAftermath ||
      std::any_of(m_marked.begin(), m_marked.end(), [](const auto& entry) {
        // A reply dropped, or late beyond the link's patience.
        return entry.second.written && (entry.second.lateness == link::Clock::Duration::zero() ||
                                        entry.second.lateness > link::DeviceLink::kReplyTimeout);
      });
  // Any written mark counts, lost ones included, so late is true whenever lost comes from a mark.
  const bool late = m_lateActions > 0 || m_lateAftermath ||
                    std::any_of(m_marked.begin(), m_marked.end(),
                                [](const auto& entry) { return entry.second.written; });
  // With no fault, the hand waits a full second of real time. After that m_stalled stays true
  // until the link is idle, so later ticks step without waiting again.
  if (!lost && !late && !m_stalled) {
    if (m_sinceProgress.elapsed() < kStallMs) {
      return;  // a healthy box answers on its own
    }
    m_stalled = true;
    ++m_stalls;
  }
  // For a dropped reply, the clock moves 1 s after each 15 ms of real quiet until the link's own
  // time-out ends the wait.
  m_clock.advance(lost || m_stalled ? kStepForLostReply : kStepForLateReply);
  // Every step waits another quiet spell, so the reader thread can react to the moved clock before
  // the next step.
  m_sinceProgress.restart();
}

}  // namespace korvel2::monkey
