// TDevInThread: the reader. It reads the box's input reports in 100 ms steps, hands each whole
// report to the UI thread and waits there until it has been dispatched before it reads again.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "link/hid_transport.h"
#include "link/report.h"
#include "link/ui_task_queue.h"

namespace korvel2::link {

class TDevInThread {
 public:
  // Runs on the UI thread once per report, while the reader waits.
  using Deliver = std::function<void(const Report&)>;

  static constexpr std::chrono::milliseconds kReadStep{100};

  // Starts reading at once. `device` and `queue` must outlive the thread.
  TDevInThread(HidDevice& device, UiTaskQueue& queue, Deliver deliver);
  // Terminate() and WaitFor().
  ~TDevInThread();

  TDevInThread(const TDevInThread&) = delete;
  TDevInThread& operator=(const TDevInThread&) = delete;

  // Asks the reader to stop: a pending read is cancelled and a pending hand-over abandoned.
  void Terminate();
  // Blocks until the reader has ended. It never needs the UI thread to end, so the UI thread
  // may call this at any time.
  void WaitFor();
  // True once the loop has left, also when it ended by itself because a read failed.
  bool Finished() const { return finished_.load(); }

 private:
  void Execute(std::stop_token stop);

  HidDevice& device_;
  UiTaskQueue& queue_;
  Deliver deliver_;
  std::atomic<bool> finished_{false};
  std::jthread thread_;  // last: starts after every member above is ready
};

}  // namespace korvel2::link
