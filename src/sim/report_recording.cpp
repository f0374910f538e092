/*
 * Keeps a rolling window of the latest received reports; capacity 0 records nothing.
 */
#include "sim/report_recording.h"

namespace korvel2::sim {

void ReportRecording::start(std::size_t capacity) {
  capacity_ = capacity;
  reports_.clear();
}

void ReportRecording::add(const ReceivedReport& report) {
  if (capacity_ == 0) {
    return;
  }
  // When full, the oldest report goes first.
  if (reports_.size() == capacity_) {
    reports_.pop_front();
  }
  reports_.push_back(report);
}

}  // namespace korvel2::sim
