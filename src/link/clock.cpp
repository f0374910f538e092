/*
 * Implements a real clock, timed from its own construction, and a virtual clock whose time moves
 * only through delay(), pauseFor() or advance().
 */
#include "link/clock.h"

#include <thread>

namespace korvel2::link {

SystemClock::SystemClock() : start_(std::chrono::steady_clock::now()) {}

Clock::TimePoint SystemClock::now() const {
  return TimePoint(std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - start_));
}

void SystemClock::delay(Duration duration) {
  std::this_thread::sleep_for(duration);
}

bool SystemClock::pauseFor(Duration duration, std::stop_token stop) {
  return waitUntil(now() + duration, std::move(stop));
}

bool SystemClock::waitUntil(TimePoint deadline, std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any neverNotified;
  std::unique_lock lock(mutex);
  // Turns the clock's own time point back into steady_clock time by adding the start it counts
  // from.
  const auto realDeadline = start_ + deadline.time_since_epoch();
  // Nothing notifies this variable, so the wait ends only at the deadline or on stop; the
  // always-false predicate keeps spurious wake-ups from ending it early.
  neverNotified.wait_until(lock, stop, realDeadline, [] { return false; });
  return !stop.stop_requested();
}

Clock::TimePoint VirtualClock::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

void VirtualClock::delay(Duration duration) {
  advance(duration);
}

bool VirtualClock::pauseFor(Duration duration, std::stop_token stop) {
  if (stop.stop_requested()) {
    return false;
  }
  advance(duration);
  return true;
}

void VirtualClock::advance(Duration duration) {
  {
    std::lock_guard lock(mutex_);
    now_ += duration;
  }
  advanced_.notify_all();
}

bool VirtualClock::waitUntil(TimePoint deadline, std::stop_token stop) {
  std::unique_lock lock(mutex_);
  // False only when stop comes before now_ reaches the deadline; advance() notifies after each
  // move.
  return advanced_.wait(lock, stop, [&] { return now_ >= deadline; });
}

}  // namespace korvel2::link
