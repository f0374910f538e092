// What the virtual box keeps of the reports it receives, for tests that look at what was sent:
// nothing until recording starts, then the most recent reports up to a capacity, the oldest
// dropped first when it is full. Plain data, guarded by the box's mutex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "link/clock.h"
#include "link/report.h"

namespace korvel2::sim {

struct ReceivedReport {
  link::Clock::TimePoint time;  // when the whole report had arrived
  link::Report bytes{};         // what was written, zero beyond `length`
  std::size_t length = 0;

  std::uint32_t commandWord() const { return link::getU32(bytes, link::offset::kWord); }
};

class ReportRecording {
 public:
  // Forgets what was recorded and keeps the next reports, at most `capacity` of them (0 stops).
  void start(std::size_t capacity);
  void add(const ReceivedReport& report);
  void clear() { reports_.clear(); }
  std::vector<ReceivedReport> reports() const { return {reports_.begin(), reports_.end()}; }

 private:
  std::size_t capacity_ = 0;
  std::deque<ReceivedReport> reports_;
};

}  // namespace korvel2::sim
