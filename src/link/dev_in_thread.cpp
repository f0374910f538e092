#include "link/dev_in_thread.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace korvel2::link {

TDevInThread::TDevInThread(HidDevice& device, Clock& clock, UiTaskQueue& queue, Deliver deliver,
                           std::span<ReportObserver* const> observers)
    : device_(device),
      clock_(clock),
      queue_(queue),
      deliver_(std::move(deliver)),
      observers_(observers),
      thread_([this](std::stop_token stop) { Execute(std::move(stop)); }) {}

TDevInThread::~TDevInThread() {
  abandonHandOver_.request_stop();
  Terminate();
  if (thread_.joinable()) {
    thread_.join();
  }
}

void TDevInThread::Terminate() {
  thread_.request_stop();
  device_.cancelRead();
}

void TDevInThread::WaitFor() {
  std::exception_ptr error;
  for (;;) {
    try {
      queue_.runHandOversUntil([this] { return finished_.load(); });
      break;
    } catch (...) {
      // The reader is free again (a hand-over releases it also when it throws); it still has
      // to end before the caller may let go of the device.
      if (!error) {
        error = std::current_exception();
      }
    }
  }
  if (thread_.joinable()) {
    thread_.join();
  }
  if (error) {
    std::rethrow_exception(error);
  }
}

void TDevInThread::Execute(std::stop_token stop) {
  Report buffer{};
  while (!stop.stop_requested()) {
    const std::size_t expected = std::min(device_.caps().inputReportLength, kReportSize);
    const ReadResult result = device_.read(buffer, kWaitForever);
    const Clock::TimePoint arrived = clock_.now();
    if (stop.stop_requested()) {
      break;
    }
    if (result.status == ReadResult::Status::Failed) {
      break;  // the device is gone; the device-change notice tidies up
    }
    if (result.status == ReadResult::Status::TimedOut || expected == 0 ||
        result.length < expected) {
      continue;  // no report, or a short one, which is treated as none
    }
    // A box with shorter reports leaves the rest of the buffer: clear what an earlier one left.
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(result.length), buffer.end(), 0);
    for (ReportObserver* observer : observers_) {
      observer->reportReceived(buffer);
    }
    // The buffer outlives the task: a hand-over either runs while we wait for it or, when
    // abandoned, never runs at all.
    queue_.handOver([this, &buffer, arrived] { deliver_(buffer, arrived); },
                    abandonHandOver_.get_token());
  }
  finished_.store(true);
  queue_.notify();  // a WaitFor() on the UI thread checks again
}

}  // namespace korvel2::link
