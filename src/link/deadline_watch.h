// DeadlineWatch: tells the link when the reply it waits for is overdue. One thread that sleeps
// while nothing is armed and otherwise waits on the link's clock for the armed deadline, so an
// idle link wakes nobody, and virtual time in tests reaches deadlines as it is advanced.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "link/clock.h"

namespace korvel2::link {

class DeadlineWatch {
 public:
  // Called on the watch's thread when an armed deadline has been reached and was not disarmed or
  // re-armed meanwhile.
  using Passed = std::function<void()>;

  DeadlineWatch(Clock& clock, Passed passed);
  ~DeadlineWatch();

  DeadlineWatch(const DeadlineWatch&) = delete;
  DeadlineWatch& operator=(const DeadlineWatch&) = delete;

  // Watches `deadline` in place of whatever was armed.
  void arm(Clock::TimePoint deadline);
  void disarm();

 private:
  void run(std::stop_token stop);
  // With mutex_ held: ends the wait for the deadline armed so far.
  void interruptWait();

  Clock& clock_;
  Passed passed_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::optional<Clock::TimePoint> deadline_;
  std::uint64_t generation_ = 0;   // counts arm() and disarm() calls
  std::stop_source waitStop_;      // ends the clock wait of the current generation
  std::jthread thread_;            // last
};

}  // namespace korvel2::link
