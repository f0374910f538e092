// The replies on their way from the virtual box to the reader, in the order the box made them,
// each with the clock time it becomes readable. Plain data: the box guards it with its mutex and
// decides when to look at the clock.
#pragma once

#include <cstdint>
#include <deque>

#include "link/clock.h"
#include "link/report.h"
#include "sim/virtual_box_timing.h"

namespace korvel2::sim {

struct InFlightReply {
  // When the box has the reply ready: its report's arrival plus a fault's lateness. Only the
  // time after this point is the box's own pace (see VirtualBox on virtual time).
  link::Clock::TimePoint readyAt;
  // When it becomes readable.
  link::Clock::TimePoint due;
  link::Report report;
  std::uint64_t id = 0;  // tells one reply from the next
};

class ReplyQueue {
 public:
  explicit ReplyQueue(VirtualBoxTiming timing) : timing_(timing) {}

  VirtualBoxTiming timing() const { return timing_; }

  // A reply to a report that arrived at `arrival` (or a notice the box sends at `arrival`),
  // `lateness` later than the timing alone makes it. It never overtakes an earlier reply.
  void send(const link::Report& reply, link::Clock::TimePoint arrival,
            link::Clock::Duration lateness, link::Clock::TimePoint now);
  // Makes every reply due by `now` readable, in order; true when any became readable.
  bool deliverDue(link::Clock::TimePoint now);

  bool hasReadable() const { return !readable_.empty(); }
  link::Report takeReadable();
  // The first reply not yet readable, or null.
  const InFlightReply* nextInFlight() const;

  // Forgets every reply, readable or on its way; the wire is free again at `now`.
  void clear(link::Clock::TimePoint now);

 private:
  VirtualBoxTiming timing_;
  std::deque<link::Report> readable_;
  std::deque<InFlightReply> inFlight_;
  // When the last reply sent becomes readable: the ones after it wait for it (and, on USB,
  // for its time on the wire).
  link::Clock::TimePoint lastDue_{};
  std::uint64_t nextId_ = 0;
};

}  // namespace korvel2::sim
