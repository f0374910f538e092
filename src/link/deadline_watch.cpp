/*
 * One thread copies the armed deadline and its generation under the mutex, waits on the clock
 * without the lock, and calls passed_ only if the generation is still the same. arm() and disarm()
 * bump the generation and cancel the current clock wait through the stop source, so a stale wait
 * never fires.
 */
#include "link/deadline_watch.h"

#include <utility>

namespace korvel2::link {

DeadlineWatch::DeadlineWatch(Clock& clock, Passed passed)
    : clock_(clock),
      passed_(std::move(passed)),
      thread_([this](std::stop_token stop) { run(std::move(stop)); }) {}

DeadlineWatch::~DeadlineWatch() {
  {
    std::lock_guard lock(mutex_);
    deadline_.reset();
    interruptWait();
  }
  thread_.request_stop();
  changed_.notify_all();
  if (thread_.joinable()) {
    thread_.join();
  }
}

void DeadlineWatch::interruptWait() {
  waitStop_.request_stop();
  // A requested stop stays requested, so the next wait needs a fresh source.
  waitStop_ = std::stop_source();
  ++generation_;
}

void DeadlineWatch::arm(Clock::TimePoint deadline) {
  {
    std::lock_guard lock(mutex_);
    interruptWait();
    deadline_ = deadline;
  }
  changed_.notify_all();
}

void DeadlineWatch::disarm() {
  std::lock_guard lock(mutex_);
  if (deadline_) {
    interruptWait();
    deadline_.reset();
  }
}

void DeadlineWatch::run(std::stop_token stop) {
  for (;;) {
    Clock::TimePoint deadline;
    std::uint64_t generation = 0;
    std::stop_token waitStop;
    {
      std::unique_lock lock(mutex_);
      if (!changed_.wait(lock, stop, [&] { return deadline_.has_value(); }) ||
          stop.stop_requested()) {
        return;
      }
      deadline = *deadline_;
      generation = generation_;
      waitStop = waitStop_.get_token();
    }
    if (!clock_.waitUntil(deadline, waitStop)) {
      continue;  // re-armed, disarmed or stopping
    }
    {
      std::lock_guard lock(mutex_);
      // An arm() or disarm() between the end of the wait and this lock makes this deadline stale.
      if (generation != generation_) {
        continue;
      }
      deadline_.reset();
    }
    // Called without the lock, so the callback may arm or disarm the watch.
    passed_();
  }
}

}  // namespace korvel2::link
