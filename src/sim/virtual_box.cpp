#include "sim/virtual_box.h"

#include <algorithm>
#include <condition_variable>
#include <string>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

#include "sim/reply_queue.h"

namespace korvel2::sim {

using link::Clock;
using link::Report;

namespace {
// The device path of a virtual box: distinct per serial, as two USB boxes have two paths.
std::string devicePath(const std::string& serialNumber) {
  return "virtual-box/" + serialNumber;
}
// A timed read never waits longer than this (a longer time-out would overflow the deadline);
// kWaitForever waits without a deadline.
constexpr std::chrono::milliseconds kLongestTimedRead = std::chrono::hours(24);
}  // namespace

struct VirtualBox::Core {
  Core(Clock& clockRef, box::BoxConfig config, VirtualBoxTiming timing, std::string serial)
      : serialNumber(std::move(serial)),
        clock(clockRef),
        virtualClock(dynamic_cast<link::VirtualClock*>(&clockRef)),
        protocol(config),
        replies(timing) {}

  const std::string serialNumber;
  Clock& clock;
  // Set when the clock is virtual: the box then moves it for its own pace (see the header).
  link::VirtualClock* const virtualClock;
  FaultPlan faults;

  std::mutex writeMutex;  // one write on the wire at a time; never held with `mutex` waiting
  std::mutex timeMutex;   // one move of the virtual clock at a time

  mutable std::mutex mutex;
  std::condition_variable_any changed;  // readable replies, plug state, cancel: wakes reads
  std::condition_variable_any sendOut;  // a reply went on its way: wakes the delivery thread
  box::BoxProtocol protocol;
  bool plugged = true;
  bool checkedOut = false;
  ReplyQueue replies;
  // Requested when the replies on their way change under the delivery thread's wait.
  std::optional<std::stop_source> deliveryWait;
  std::size_t reportCount = 0;
  std::map<std::uint32_t, std::size_t> reportsPerCommandWord;
  ReportRecording recording;

  std::mutex handlerMutex;  // held while the handler runs, so replacing it waits for it
  DeviceChangeHandler handler;

  void notifyDeviceChange(const link::HidDeviceChange& change) {
    std::lock_guard lock(handlerMutex);
    if (handler) {
      handler(change);
    }
  }

  void notifyBoxChange() {
    notifyDeviceChange(link::HidDeviceChange::of(link::kBoxVendorId, link::kBoxProductId));
  }

  // Moves the virtual clock to `target` unless something else has already moved it there.
  void advanceVirtualClockTo(Clock::TimePoint target) {
    std::lock_guard lock(timeMutex);
    const Clock::TimePoint now = virtualClock->now();
    if (now < target) {
      virtualClock->advance(target - now);
    }
  }

  // A write spends the report's time on the wire, without holding `mutex` so reads go on.
  void spendWriteTime() {
    if (replies.timing().kind != VirtualBoxTiming::Kind::Usb) {
      return;
    }
    if (virtualClock != nullptr) {
      advanceVirtualClockTo(clock.now() + VirtualBoxTiming::kUsbReportTime);
    } else {
      clock.delay(VirtualBoxTiming::kUsbReportTime);
    }
  }

  // The rest is called with `mutex` held.

  void send(const Report& reply, Clock::TimePoint arrival, Clock::Duration lateness) {
    replies.send(reply, arrival, lateness, clock.now());
    changed.notify_all();
    sendOut.notify_all();
  }

  void forgetReplies() {
    replies.clear(clock.now());
    if (deliveryWait) {
      deliveryWait->request_stop();
    }
  }

  void unplugLocked() {
    plugged = false;
    forgetReplies();
    changed.notify_all();
  }

  // On virtual time: when the next reply on its way only waits for the box's own pace, moves
  // the clock to the moment it is readable. True when the clock moved.
  bool hurryNextReply() {
    if (virtualClock == nullptr) {
      return false;
    }
    const InFlightReply* next = replies.nextInFlight();
    const Clock::TimePoint now = clock.now();
    if (next == nullptr || next->readyAt > now || next->due <= now) {
      return false;
    }
    advanceVirtualClockTo(next->due);
    return true;
  }

  // The delivery thread: sleeps on the clock until the next reply on its way is due and makes it
  // readable. On virtual time it first sleeps until the reply is ready, then wakes the readers so
  // one of them can hurry it (see the header).
  void deliver(std::stop_token stop) {
    std::unique_lock lock(mutex);
    while (!stop.stop_requested()) {
      if (replies.deliverDue(clock.now())) {
        changed.notify_all();
      }
      const InFlightReply* next = replies.nextInFlight();
      if (next == nullptr) {
        sendOut.wait(lock, stop, [&] { return replies.nextInFlight() != nullptr; });
        continue;
      }
      const Clock::TimePoint wakeAt =
          virtualClock != nullptr && next->readyAt > clock.now() ? next->readyAt : next->due;
      std::stop_source interrupt;
      deliveryWait = interrupt;
      lock.unlock();
      {
        std::stop_callback stopping(stop, [&] { interrupt.request_stop(); });
        clock.waitUntil(wakeAt, interrupt.get_token());
      }
      lock.lock();
      deliveryWait.reset();
      changed.notify_all();  // a reply may be due, or ready to hurry
    }
  }
};

namespace {

class VirtualBoxDevice final : public link::HidDevice {
 public:
  explicit VirtualBoxDevice(std::shared_ptr<VirtualBox::Core> core) : core_(std::move(core)) {}

  ~VirtualBoxDevice() override {
    std::lock_guard lock(core_->mutex);
    core_->checkedOut = false;
  }

  std::uint16_t vendorId() const override { return link::kBoxVendorId; }
  std::uint16_t productId() const override { return link::kBoxProductId; }
  std::string serialNumber() const override { return core_->serialNumber; }

  link::HidCaps caps() const override {
    std::lock_guard lock(core_->mutex);
    const std::size_t length = core_->protocol.config().reportLength;
    return {length, length};
  }

  void flush() override {
    std::lock_guard lock(core_->mutex);
    core_->forgetReplies();
  }

  bool write(std::span<const std::uint8_t> data) override {
    std::lock_guard writing(core_->writeMutex);
    if (!plugged()) {
      return false;
    }
    core_->spendWriteTime();
    bool unplugged = false;
    {
      std::lock_guard lock(core_->mutex);
      if (!core_->plugged) {
        return false;  // pulled during the write
      }
      ReceivedReport entry{core_->clock.now(), {}, std::min(data.size(), link::kReportSize)};
      std::copy_n(data.begin(), entry.length, entry.bytes.begin());
      const std::size_t number = ++core_->reportCount;
      const std::uint32_t word = entry.commandWord();
      const std::size_t occurrence = ++core_->reportsPerCommandWord[word];
      core_->recording.add(entry);
      const FaultPlan::Decision decision = core_->faults.decideReply(number, {word, occurrence});
      if (decision.unplug) {
        core_->unplugLocked();
        unplugged = true;
      } else if (const auto reply = core_->protocol.handle(entry.bytes); reply && decision.send) {
        core_->send(*reply, entry.time, decision.lateness);
      }
    }
    if (unplugged) {
      core_->notifyBoxChange();
    }
    return true;
  }

  link::ReadResult read(std::span<std::uint8_t> buffer,
                        std::chrono::milliseconds timeout) override {
    const bool forever = timeout == link::kWaitForever;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::clamp(timeout, std::chrono::milliseconds(0), kLongestTimedRead);
    std::unique_lock lock(core_->mutex);
    for (;;) {
      if (const auto result = takeReply(buffer)) {
        return *result;
      }
      if (core_->hurryNextReply()) {
        continue;
      }
      if (forever) {
        core_->changed.wait(lock);
      } else if (core_->changed.wait_until(lock, deadline) == std::cv_status::timeout) {
        return takeReply(buffer).value_or(link::ReadResult{link::ReadResult::Status::TimedOut, 0});
      }
    }
  }

  void cancelRead() override {
    {
      std::lock_guard lock(core_->mutex);
      cancelRequested_ = true;
    }
    core_->changed.notify_all();
  }

 private:
  bool plugged() const {
    std::lock_guard lock(core_->mutex);
    return core_->plugged;
  }

  // With `mutex` held: what a read returns now, if it need not wait.
  std::optional<link::ReadResult> takeReply(std::span<std::uint8_t> buffer) {
    if (!core_->plugged) {
      return link::ReadResult{link::ReadResult::Status::Failed, 0};
    }
    if (cancelRequested_) {
      cancelRequested_ = false;
      return link::ReadResult{link::ReadResult::Status::TimedOut, 0};
    }
    core_->replies.deliverDue(core_->clock.now());
    if (!core_->replies.hasReadable()) {
      return std::nullopt;
    }
    const Report report = core_->replies.takeReadable();
    const std::size_t length =
        std::min({buffer.size(), report.size(), core_->protocol.config().reportLength});
    std::copy_n(report.begin(), length, buffer.begin());
    return link::ReadResult{link::ReadResult::Status::Report, length};
  }

  std::shared_ptr<VirtualBox::Core> core_;
  bool cancelRequested_ = false;  // guarded by core_->mutex
};

}  // namespace

VirtualBox::VirtualBox(Clock& clock, box::BoxConfig config, VirtualBoxTiming timing,
                       std::string serialNumber)
    : core_(std::make_shared<Core>(clock, config, timing, std::move(serialNumber))),
      delivery_([core = core_](std::stop_token stop) { core->deliver(std::move(stop)); }) {}

VirtualBox::~VirtualBox() {
  delivery_.request_stop();
  delivery_.join();
}

std::vector<link::HidDeviceInfo> VirtualBox::enumerate() {
  std::lock_guard lock(core_->mutex);
  if (!core_->plugged) {
    return {};
  }
  return {{link::kBoxVendorId, link::kBoxProductId, devicePath(core_->serialNumber),
           core_->serialNumber}};
}

void VirtualBox::setDeviceChangeHandler(DeviceChangeHandler handler) {
  {
    std::lock_guard lock(core_->handlerMutex);
    core_->handler = std::move(handler);
  }
  core_->notifyDeviceChange(link::HidDeviceChange::unknown());
}

std::unique_ptr<link::HidDevice> VirtualBox::checkOut(std::uint16_t vendorId,
                                                      std::uint16_t productId) {
  std::lock_guard lock(core_->mutex);
  if (!core_->plugged || core_->checkedOut || vendorId != link::kBoxVendorId ||
      productId != link::kBoxProductId) {
    return nullptr;
  }
  core_->checkedOut = true;
  return std::make_unique<VirtualBoxDevice>(core_);
}

void VirtualBox::unplug() {
  {
    std::lock_guard lock(core_->mutex);
    core_->unplugLocked();
  }
  core_->notifyBoxChange();
}

void VirtualBox::plug() {
  {
    std::lock_guard lock(core_->mutex);
    core_->plugged = true;
  }
  core_->changed.notify_all();
  core_->notifyBoxChange();
}

void VirtualBox::announceDeviceChange(const link::HidDeviceChange& change) {
  core_->notifyDeviceChange(change);
}

bool VirtualBox::plugged() const {
  std::lock_guard lock(core_->mutex);
  return core_->plugged;
}

FaultPlan& VirtualBox::faults() {
  return core_->faults;
}

VirtualBoxTiming VirtualBox::timing() const {
  return core_->replies.timing();  // fixed when the box is made
}

void VirtualBox::sendResolutionNotice(link::ReplyCode code, int channel) {
  std::lock_guard lock(core_->mutex);
  if (core_->plugged && core_->faults.answering()) {
    core_->send(core_->protocol.resolutionNotice(code, channel), core_->clock.now(),
                Clock::Duration::zero());
  }
}

void VirtualBox::setInputResolution(int channel, link::Resolution resolution) {
  std::lock_guard lock(core_->mutex);
  core_->protocol.setInputResolution(channel, resolution);
}

void VirtualBox::setOutputResolution(int channel, link::Resolution resolution) {
  std::lock_guard lock(core_->mutex);
  core_->protocol.setOutputResolution(channel, resolution);
}

void VirtualBox::inspect(const std::function<void(const box::BoxProtocol&)>& look) const {
  std::lock_guard lock(core_->mutex);
  look(core_->protocol);
}

std::size_t VirtualBox::reportsReceived() const {
  std::lock_guard lock(core_->mutex);
  return core_->reportCount;
}

void VirtualBox::startRecording(std::size_t capacity) {
  std::lock_guard lock(core_->mutex);
  core_->recording.start(capacity);
}

std::vector<ReceivedReport> VirtualBox::received() const {
  std::lock_guard lock(core_->mutex);
  return core_->recording.reports();
}

void VirtualBox::clearReceived() {
  std::lock_guard lock(core_->mutex);
  core_->recording.clear();
}

}  // namespace korvel2::sim
