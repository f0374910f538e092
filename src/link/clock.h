// The one source of time for the link and the virtual box: every wait and every timestamp goes
// through a Clock, so production sleeps for real and tests run on virtual time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace korvel2::link {

class Clock {
 public:
  using Duration = std::chrono::nanoseconds;
  // Time since the clock's own start.
  using TimePoint = std::chrono::time_point<Clock, Duration>;

  virtual ~Clock() = default;

  virtual TimePoint now() const = 0;
  // Blocks the caller for `duration` of this clock's time.
  virtual void delay(Duration duration) = 0;
  // Blocks until now() has reached `deadline` (true) or `stop` is requested (false).
  virtual bool waitUntil(TimePoint deadline, std::stop_token stop) = 0;
  // Lets `duration` of this clock's time pass for the caller, as delay() does, but gives up when
  // `stop` is requested (false). Who waits for the box's wire uses this, so it can be stopped.
  virtual bool pauseFor(Duration duration, std::stop_token stop) = 0;
};

// Real time from std::chrono::steady_clock; delays are real sleeps.
class SystemClock final : public Clock {
 public:
  SystemClock();
  TimePoint now() const override;
  void delay(Duration duration) override;
  bool waitUntil(TimePoint deadline, std::stop_token stop) override;
  bool pauseFor(Duration duration, std::stop_token stop) override;

 private:
  std::chrono::steady_clock::time_point start_;
};

// Time that moves only when told: delay() and advance() move it forward at once and wake every
// waiter whose deadline has come. Safe to use from any thread.
class VirtualClock final : public Clock {
 public:
  TimePoint now() const override;
  void delay(Duration duration) override;
  bool waitUntil(TimePoint deadline, std::stop_token stop) override;
  // Moves time forward at once, as delay() does, unless `stop` is already requested.
  bool pauseFor(Duration duration, std::stop_token stop) override;

  void advance(Duration duration);

 private:
  mutable std::mutex mutex_;
  std::condition_variable_any advanced_;
  TimePoint now_{};
};

}  // namespace korvel2::link
