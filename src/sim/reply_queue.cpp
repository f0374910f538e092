#include "sim/reply_queue.h"

#include <algorithm>

namespace korvel2::sim {

void ReplyQueue::send(const link::Report& reply, link::Clock::TimePoint arrival,
                      link::Clock::Duration lateness, link::Clock::TimePoint now) {
  const link::Clock::TimePoint readyAt = arrival + std::max(lateness, link::Clock::Duration{});
  link::Clock::TimePoint due = readyAt;
  switch (timing_.kind) {
    case VirtualBoxTiming::Kind::Instant:
      break;
    case VirtualBoxTiming::Kind::Usb:
      // The wire carries one report at a time: this one starts when the previous one is through.
      due = std::max(readyAt, lastDue_) + VirtualBoxTiming::kUsbReportTime;
      break;
    case VirtualBoxTiming::Kind::Fixed:
      due = readyAt + timing_.fixed;
      break;
  }
  due = std::max(due, lastDue_);  // in order: a late reply holds back the ones after it
  lastDue_ = due;
  if (due <= now && inFlight_.empty()) {
    readable_.push_back(reply);
  } else {
    inFlight_.push_back({readyAt, due, reply, nextId_++});
  }
}

bool ReplyQueue::deliverDue(link::Clock::TimePoint now) {
  bool delivered = false;
  while (!inFlight_.empty() && inFlight_.front().due <= now) {
    readable_.push_back(inFlight_.front().report);
    inFlight_.pop_front();
    delivered = true;
  }
  return delivered;
}

link::Report ReplyQueue::takeReadable() {
  const link::Report report = readable_.front();
  readable_.pop_front();
  return report;
}

const InFlightReply* ReplyQueue::nextInFlight() const {
  return inFlight_.empty() ? nullptr : &inFlight_.front();
}

void ReplyQueue::clear(link::Clock::TimePoint now) {
  readable_.clear();
  inFlight_.clear();
  lastDue_ = now;
}

}  // namespace korvel2::sim
