// ReportWriter: the link's writer thread. The device is written here and never on the UI
// thread, since a HID write blocks until the report is on the wire (about 9 ms for 513 bytes at
// full speed). Reports and pauses run in the order they were queued; a pause keeps the next
// report back for that much of the link's clock time (the gaps the box needs between some
// commands). The thread sleeps while nothing is queued.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <stop_token>
#include <thread>
#include <variant>

#include "link/clock.h"
#include "link/hid_transport.h"
#include "link/report.h"
#include "link/report_observer.h"

namespace korvel2::link {

class ReportWriter {
 public:
  // Called on the writer thread after a write failed, with the report's command word.
  using WriteFailed = std::function<void(std::uint32_t commandWord)>;
  // Called on the writer thread once everything queued before finish() has been written.
  using Finished = std::function<void()>;
  // Called on the writer thread whenever it has nothing left to do.
  using Idle = std::function<void()>;

  // `device`, `clock` and the observers must outlive the writer. The observers are told of each
  // report on the writer thread just before it is written.
  ReportWriter(HidDevice& device, Clock& clock, std::span<ReportObserver* const> observers,
               WriteFailed writeFailed, Idle idle = {});
  // Stops at once: what is still queued is dropped, a pause is cut short.
  ~ReportWriter();

  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  // Queues one whole report (its first `length` bytes go to the device).
  void write(const Report& report, std::size_t length);
  // Queues a pause of `duration` of the clock's time before whatever is queued next.
  void pause(Clock::Duration duration);
  // Writes everything already queued, then calls `finished` and takes nothing more.
  void finish(Finished finished);
  // After finish(): blocks until the writer has written everything and ended.
  void waitForFinish();
  // Drops whatever is still queued and cuts a running pause short (the device went away).
  void abandon();
  // Nothing queued and nothing being written or paused.
  bool idle() const;

 private:
  struct Write {
    Report report;
    std::size_t length;
  };
  struct Pause {
    Clock::Duration duration;
  };
  struct Finish {
    Finished finished;
  };
  using Item = std::variant<Write, Pause, Finish>;

  void enqueue(Item item);
  void run(std::stop_token stop);
  void perform(Item& item, std::stop_token stop);

  HidDevice& device_;
  Clock& clock_;
  std::span<ReportObserver* const> observers_;
  WriteFailed writeFailed_;
  Idle idle_;

  mutable std::mutex mutex_;
  std::condition_variable_any queued_;
  std::deque<Item> items_;
  bool busy_ = false;      // an item is being performed
  bool finishing_ = false;  // finish() was called: nothing more is taken
  std::stop_source abandonPause_;  // replaced after each abandon()
  std::jthread thread_;    // last: starts once everything above is ready
};

}  // namespace korvel2::link
