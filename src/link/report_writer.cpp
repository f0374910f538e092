/*
 * Runs one thread that performs queued writes, pauses and one final callback in queue order. Other
 * threads queue items under the mutex, and run() takes them one at a time. Each item is performed
 * outside the lock, so enqueue() and abandon() never wait on a device write. finish() closes the
 * queue, the thread ends after its Finish item, and waitForFinish() joins it.
 */
#include "link/report_writer.h"

#include <algorithm>
#include <utility>

namespace korvel2::link {

ReportWriter::ReportWriter(HidDevice& device, Clock& clock,
                           std::span<ReportObserver* const> observers, WriteFailed writeFailed,
                           Idle idle)
    : device_(device),
      clock_(clock),
      observers_(observers),
      writeFailed_(std::move(writeFailed)),
      idle_(std::move(idle)),
      thread_([this](std::stop_token stop) { run(std::move(stop)); }) {}

ReportWriter::~ReportWriter() {
  // Empties the queue before the stop request; a queued Finish survives, and the wait in run()
  // still hands it over, because it has an item.
  abandon();
  thread_.request_stop();
  if (thread_.joinable()) {
    thread_.join();
  }
}

void ReportWriter::write(const Report& report, std::size_t length) {
  // A length above 513 is clamped, so a caller asking for 1024 bytes sends the whole report.
  enqueue(Write{report, std::min(length, kReportSize)});
}

void ReportWriter::pause(Clock::Duration duration) {
  if (duration > Clock::Duration::zero()) {
    enqueue(Pause{duration});
  }
}

void ReportWriter::finish(Finished finished) {
  enqueue(Finish{std::move(finished)});
}

void ReportWriter::waitForFinish() {
  if (thread_.joinable()) {
    thread_.join();
  }
}

void ReportWriter::enqueue(Item item) {
  {
    std::lock_guard lock(mutex_);
    // The first Finish closes the queue; anything queued after it is dropped without notice.
    if (finishing_) {
      return;
    }
    finishing_ = std::holds_alternative<Finish>(item);
    items_.push_back(std::move(item));
  }
  queued_.notify_all();
}

void ReportWriter::abandon() {
  std::lock_guard lock(mutex_);
  // A Finish still queued must run all the same: whoever waits for it is told.
  std::erase_if(items_, [](const Item& item) { return !std::holds_alternative<Finish>(item); });
  // Cuts the running pause through its token, then starts a fresh source so later pauses are not
  // ended at once.
  abandonPause_.request_stop();
  abandonPause_ = std::stop_source();
}

bool ReportWriter::idle() const {
  std::lock_guard lock(mutex_);
  return items_.empty() && !busy_;
}

void ReportWriter::run(std::stop_token stop) {
  for (;;) {
    Item item;
    std::stop_token pauseStop;
    {
      std::unique_lock lock(mutex_);
      busy_ = false;
      if (!queued_.wait(lock, stop, [&] { return !items_.empty(); })) {
        return;
      }
      item = std::move(items_.front());
      items_.pop_front();
      busy_ = true;
      // The token is taken with the item, under the same lock, so an abandon() before the pause
      // starts still cuts it.
      pauseStop = abandonPause_.get_token();
    }
    perform(item, pauseStop);
    if (std::holds_alternative<Finish>(item)) {
      std::lock_guard lock(mutex_);
      busy_ = false;
      return;
    }
    bool nothingLeft = false;
    {
      // Idle before anyone hears of it: who is told checks idle() at once.
      std::lock_guard lock(mutex_);
      nothingLeft = items_.empty();
      // busy_ stays true while items remain, so idle() never reports idle between two items.
      busy_ = !nothingLeft;
    }
    if (nothingLeft && idle_) {
      idle_();
    }
  }
}

void ReportWriter::perform(Item& item, std::stop_token stop) {
  if (auto* write = std::get_if<Write>(&item)) {
    for (ReportObserver* observer : observers_) {
      observer->reportWritten(write->report);
    }
    // Observers hear of the report before the write and again after it, whether the write
    // succeeded or failed; writeFailed_ receives the command word at offset 5.
    if (!device_.write(std::span<const std::uint8_t>(write->report.data(), write->length)) &&
        writeFailed_) {
      writeFailed_(getU32(write->report, offset::kWord));
    }
    for (ReportObserver* observer : observers_) {
      observer->reportDelivered(write->report);
    }
  } else if (auto* pause = std::get_if<Pause>(&item)) {
    clock_.pauseFor(pause->duration, stop);
  } else if (auto* finish = std::get_if<Finish>(&item)) {
    if (finish->finished) {
      finish->finished();
    }
  }
}

}  // namespace korvel2::link
