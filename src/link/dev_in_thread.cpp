#include "link/dev_in_thread.h"

#include <algorithm>
#include <utility>

namespace korvel2::link {

TDevInThread::TDevInThread(HidDevice& device, UiTaskQueue& queue, Deliver deliver)
    : device_(device),
      queue_(queue),
      deliver_(std::move(deliver)),
      thread_([this](std::stop_token stop) { Execute(std::move(stop)); }) {}

TDevInThread::~TDevInThread() {
  Terminate();
  WaitFor();
}

void TDevInThread::Terminate() {
  thread_.request_stop();
  device_.cancelRead();
}

void TDevInThread::WaitFor() {
  if (thread_.joinable()) {
    thread_.join();
  }
}

void TDevInThread::Execute(std::stop_token stop) {
  Report buffer{};
  while (!stop.stop_requested()) {
    const std::size_t expected = std::min(device_.caps().inputReportLength, kReportSize);
    const ReadResult result = device_.read(buffer, kReadStep);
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
    // The buffer outlives the task: a hand-over either runs while we wait for it or, when
    // abandoned, never runs at all.
    queue_.handOver([this, &buffer] { deliver_(buffer); }, stop);
  }
  finished_.store(true);
}

}  // namespace korvel2::link
