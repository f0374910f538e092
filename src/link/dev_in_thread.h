// TDevInThread: the reader. It waits for the box's input reports without waking in between,
// notes when each one arrived, hands it whole to the UI thread and waits there until it has
// been dispatched before it reads again.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <span>
#include <stop_token>
#include <thread>

#include "link/clock.h"
#include "link/hid_transport.h"
#include "link/report.h"
#include "link/report_observer.h"
#include "link/ui_task_queue.h"

namespace korvel2::link {

class TDevInThread {
 public:
  // Runs on the UI thread once per report, while the reader waits.
  using Deliver = std::function<void(const Report&, Clock::TimePoint arrived)>;

  // Starts reading at once. `device`, `clock`, `queue` and the observers must outlive the
  // thread; the observers are told of each report on the reader thread just before it is handed
  // over.
  TDevInThread(HidDevice& device, Clock& clock, UiTaskQueue& queue, Deliver deliver,
               std::span<ReportObserver* const> observers = {});
  // Ends the reader without the UI thread: a hand-over still waiting is abandoned and never
  // runs, so destroying the reader never calls Deliver.
  ~TDevInThread();

  TDevInThread(const TDevInThread&) = delete;
  TDevInThread& operator=(const TDevInThread&) = delete;

  // Asks the reader to stop: a pending read is cancelled, no new read starts. A report already
  // handed over stays handed over; WaitFor() runs it.
  void Terminate();
  // UI thread: blocks until the reader has ended, running the reader's hand-overs meanwhile (the
  // reader may be waiting in one), and only those: other tasks of the queue wait for the next
  // drain. An exception from a hand-over is passed on once the reader has ended.
  void WaitFor();
  // True once the loop has left, also when it ended by itself because a read failed.
  bool Finished() const { return finished_.load(); }

 private:
  void Execute(std::stop_token stop);

  HidDevice& device_;
  Clock& clock_;
  UiTaskQueue& queue_;
  Deliver deliver_;
  std::span<ReportObserver* const> observers_;
  std::atomic<bool> finished_{false};
  std::stop_source abandonHandOver_;  // only the destructor requests it
  std::jthread thread_;               // last: starts after every member above is ready
};

}  // namespace korvel2::link
