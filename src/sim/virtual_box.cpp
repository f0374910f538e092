#include "sim/virtual_box.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace korvel2::sim {

using link::Clock;
using link::Report;

namespace {
constexpr char kDevicePath[] = "virtual-box";
}

struct VirtualBox::Core {
  Core(Clock& clockRef, VirtualBoxConfig config) : clock(clockRef), protocol(config) {}

  struct HeldReply {
    Clock::TimePoint due;
    Report report;
  };

  Clock& clock;
  FaultPlan faults;

  mutable std::mutex mutex;
  std::condition_variable_any changed;     // readable replies, plug state, cancel: wakes reads
  std::condition_variable_any heldQueued;  // a late reply to deliver: wakes the delivery thread
  BoxProtocol protocol;
  bool plugged = true;
  bool checkedOut = false;
  std::deque<Report> readable;
  std::deque<HeldReply> held;  // late replies, in arrival order
  std::size_t reportCount = 0;
  std::vector<ReceivedReport> received;

  std::mutex handlerMutex;  // held while the handler runs, so replacing it waits for it
  DeviceChangeHandler handler;

  void notifyDeviceChange() {
    std::lock_guard lock(handlerMutex);
    if (handler) {
      handler();
    }
  }

  // Called with `mutex` held.
  void queueReply(const Report& reply, Clock::Duration lateness) {
    if (lateness <= Clock::Duration::zero()) {
      readable.push_back(reply);
      changed.notify_all();
    } else {
      held.push_back({clock.now() + lateness, reply});
      heldQueued.notify_all();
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

  link::HidCaps caps() const override {
    std::lock_guard lock(core_->mutex);
    const std::size_t length = core_->protocol.config().reportLength;
    return {length, length};
  }

  void flush() override {
    std::lock_guard lock(core_->mutex);
    core_->readable.clear();
    core_->held.clear();
  }

  bool write(std::span<const std::uint8_t> data) override {
    std::lock_guard lock(core_->mutex);
    if (!core_->plugged) {
      return false;
    }
    ReceivedReport entry{core_->clock.now(), {}, std::min(data.size(), link::kReportSize)};
    std::copy_n(data.begin(), entry.length, entry.bytes.begin());
    const std::size_t number = ++core_->reportCount;
    core_->received.push_back(entry);
    const auto reply = core_->protocol.handle(entry.bytes);
    const FaultPlan::Decision decision = core_->faults.decideReply(number);
    if (reply && decision.send) {
      core_->queueReply(*reply, decision.lateness);
    }
    return true;
  }

  link::ReadResult read(std::span<std::uint8_t> buffer,
                        std::chrono::milliseconds timeout) override {
    std::unique_lock lock(core_->mutex);
    const auto ready = [&] {
      return !core_->plugged || cancelRequested_ || !core_->readable.empty();
    };
    if (timeout == link::kWaitForever) {
      core_->changed.wait(lock, ready);
    } else {
      core_->changed.wait_for(lock, timeout, ready);
    }
    if (!core_->plugged) {
      return {link::ReadResult::Status::Failed, 0};
    }
    if (cancelRequested_ || core_->readable.empty()) {
      cancelRequested_ = false;
      return {link::ReadResult::Status::TimedOut, 0};
    }
    const Report report = core_->readable.front();
    core_->readable.pop_front();
    const std::size_t length =
        std::min({buffer.size(), report.size(), core_->protocol.config().reportLength});
    std::copy_n(report.begin(), length, buffer.begin());
    return {link::ReadResult::Status::Report, length};
  }

  void cancelRead() override {
    {
      std::lock_guard lock(core_->mutex);
      cancelRequested_ = true;
    }
    core_->changed.notify_all();
  }

 private:
  std::shared_ptr<VirtualBox::Core> core_;
  bool cancelRequested_ = false;  // guarded by core_->mutex
};

}  // namespace

VirtualBox::VirtualBox(Clock& clock, VirtualBoxConfig config)
    : core_(std::make_shared<Core>(clock, config)),
      lateReplies_([core = core_](std::stop_token stop) {
        while (!stop.stop_requested()) {
          Clock::TimePoint due;
          {
            std::unique_lock lock(core->mutex);
            if (!core->heldQueued.wait(lock, stop, [&] { return !core->held.empty(); })) {
              return;
            }
            due = core->held.front().due;
          }
          if (!core->clock.waitUntil(due, stop)) {
            return;
          }
          std::lock_guard lock(core->mutex);
          // Unplugging or a flush may have emptied the queue meanwhile.
          if (!core->held.empty() && core->held.front().due <= core->clock.now()) {
            core->readable.push_back(core->held.front().report);
            core->held.pop_front();
            core->changed.notify_all();
          }
        }
      }) {}

VirtualBox::~VirtualBox() {
  lateReplies_.request_stop();
  lateReplies_.join();
}

std::vector<link::HidDeviceInfo> VirtualBox::enumerate() {
  std::lock_guard lock(core_->mutex);
  if (!core_->plugged) {
    return {};
  }
  return {{link::kBoxVendorId, link::kBoxProductId, kDevicePath}};
}

void VirtualBox::setDeviceChangeHandler(DeviceChangeHandler handler) {
  {
    std::lock_guard lock(core_->handlerMutex);
    core_->handler = std::move(handler);
  }
  core_->notifyDeviceChange();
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
    core_->plugged = false;
    core_->readable.clear();
    core_->held.clear();
  }
  core_->changed.notify_all();
  core_->notifyDeviceChange();
}

void VirtualBox::plug() {
  {
    std::lock_guard lock(core_->mutex);
    core_->plugged = true;
  }
  core_->changed.notify_all();
  core_->notifyDeviceChange();
}

bool VirtualBox::plugged() const {
  std::lock_guard lock(core_->mutex);
  return core_->plugged;
}

FaultPlan& VirtualBox::faults() {
  return core_->faults;
}

void VirtualBox::sendResolutionNotice(link::ReplyCode code, int channel) {
  std::lock_guard lock(core_->mutex);
  if (core_->plugged && core_->faults.answering()) {
    core_->queueReply(core_->protocol.resolutionNotice(code, channel), Clock::Duration::zero());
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

void VirtualBox::inspect(const std::function<void(const BoxProtocol&)>& look) const {
  std::lock_guard lock(core_->mutex);
  look(core_->protocol);
}

std::size_t VirtualBox::reportsReceived() const {
  std::lock_guard lock(core_->mutex);
  return core_->reportCount;
}

std::vector<ReceivedReport> VirtualBox::received() const {
  std::lock_guard lock(core_->mutex);
  return core_->received;
}

void VirtualBox::clearReceived() {
  std::lock_guard lock(core_->mutex);
  core_->received.clear();
}

}  // namespace korvel2::sim
