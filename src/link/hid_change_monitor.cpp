#include "link/hid_change_monitor.h"

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#ifdef __linux__
#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <atomic>
#endif

namespace korvel2::link {

namespace {

// Re-enumerates every second; used where no udev monitor is available. Between scans it sleeps
// on a condition variable, so a request for a notice or the stop is answered at once.
class PollingChangeMonitor final : public HidChangeMonitor {
 public:
  PollingChangeMonitor(NotifyChange notify, EnumeratePaths enumeratePaths)
      : notify_(std::move(notify)), enumeratePaths_(std::move(enumeratePaths)) {
    thread_ = std::thread([this] { run(); });
  }

  ~PollingChangeMonitor() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  void announceOnce() override {
    {
      std::lock_guard lock(mutex_);
      announce_ = true;
    }
    wake_.notify_one();
  }

 private:
  static constexpr std::chrono::seconds kScanInterval{1};

  void run() {
    std::set<std::string> known = enumeratePaths_();
    auto nextScan = std::chrono::steady_clock::now() + kScanInterval;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      wake_.wait_until(lock, nextScan, [this] { return stopping_ || announce_; });
      if (stopping_) {
        return;
      }
      bool changed = std::exchange(announce_, false);
      lock.unlock();
      if (std::chrono::steady_clock::now() >= nextScan) {
        std::set<std::string> now = enumeratePaths_();
        changed = changed || now != known;
        known = std::move(now);
        nextScan = std::chrono::steady_clock::now() + kScanInterval;
      }
      if (changed) {
        // A scan sees only that the list changed: the owner compares the box's presence.
        notify_(HidDeviceChange::unknown());
      }
      lock.lock();
    }
  }

  NotifyChange notify_;
  EnumeratePaths enumeratePaths_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool announce_ = false;
  bool stopping_ = false;
  std::thread thread_;  // started in the constructor body, once every member it uses exists
};

#ifdef __linux__
// Arrivals and removals of hidraw nodes from udev's netlink monitor. The thread sleeps in poll()
// on the monitor's socket and an eventfd that announceOnce() and the destructor signal, with no
// time-out: an idle monitor never wakes the process.
class UdevChangeMonitor final : public HidChangeMonitor {
 public:
  UdevChangeMonitor(NotifyChange notify, udev* context, udev_monitor* monitor, int wakeFd)
      : notify_(std::move(notify)), udev_(context), monitor_(monitor), wakeFd_(wakeFd) {
    thread_ = std::thread([this] { run(); });
  }

  ~UdevChangeMonitor() override {
    stopping_.store(true);
    wake();
    thread_.join();
    ::close(wakeFd_);
    udev_monitor_unref(monitor_);
    udev_unref(udev_);
  }

  void announceOnce() override {
    announce_.store(true);
    wake();
  }

  static std::unique_ptr<HidChangeMonitor> open(NotifyChange notify) {
    udev* context = udev_new();
    if (context == nullptr) {
      return nullptr;
    }
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (monitor == nullptr || wakeFd < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
      if (wakeFd >= 0) {
        ::close(wakeFd);
      }
      if (monitor != nullptr) {
        udev_monitor_unref(monitor);
      }
      udev_unref(context);
      return nullptr;
    }
    return std::make_unique<UdevChangeMonitor>(std::move(notify), context, monitor, wakeFd);
  }

 private:
  void wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wakeFd_, &one, sizeof one);
  }

  void run() {
    std::array<pollfd, 2> watch{{{udev_monitor_get_fd(monitor_), POLLIN, 0}, {wakeFd_, POLLIN, 0}}};
    while (!stopping_.load()) {
      if (poll(watch.data(), watch.size(), -1) < 0) {
        continue;  // EINTR; nothing else can fail on two valid fds
      }
      if (watch[1].revents & POLLIN) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t ignored = ::read(wakeFd_, &count, sizeof count);
      }
      // One notice per device named in a burst; a single nameless one covers the rest.
      bool unnamed = announce_.exchange(false);
      std::set<std::pair<std::uint16_t, std::uint16_t>> named;
      if (watch[0].revents & POLLIN) {
        // The socket is non-blocking: take every queued event.
        while (udev_device* device = udev_monitor_receive_device(monitor_)) {
          if (const auto ids = idsOfEvent(device)) {
            named.emplace(ids->vendorId, ids->productId);
          } else {
            unnamed = true;
          }
          udev_device_unref(device);
        }
      }
      for (const auto& [vendorId, productId] : named) {
        if (!stopping_.load()) {
          notify_(HidDeviceChange::of(vendorId, productId));
        }
      }
      if (unnamed && !stopping_.load()) {
        notify_(HidDeviceChange::unknown());
      }
    }
  }

  // The ids of a hidraw node's device from its HID parent; a removed node usually has no parent
  // left to ask.
  static std::optional<HidDeviceChange::Ids> idsOfEvent(udev_device* device) {
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr);
    if (hid == nullptr) {
      return std::nullopt;
    }
    const char* hidId = udev_device_get_property_value(hid, "HID_ID");
    return hidId != nullptr ? parseHidId(hidId) : std::nullopt;
  }

  NotifyChange notify_;
  udev* udev_;
  udev_monitor* monitor_;
  int wakeFd_;
  std::atomic<bool> announce_{false};
  std::atomic<bool> stopping_{false};
  std::thread thread_;  // started in the constructor body, once every member it uses exists
};
#endif

}  // namespace

std::optional<HidDeviceChange::Ids> parseHidId(std::string_view hidId) {
  // Three hexadecimal fields separated by colons; the vendor and product must fit 16 bits.
  std::uint32_t fields[3] = {};
  const char* at = hidId.data();
  const char* const end = hidId.data() + hidId.size();
  for (int field = 0; field < 3; ++field) {
    const auto [next, error] = std::from_chars(at, end, fields[field], 16);
    if (error != std::errc{} || next == at) {
      return std::nullopt;
    }
    at = next;
    if (field < 2) {
      if (at == end || *at != ':') {
        return std::nullopt;
      }
      ++at;
    }
  }
  if (at != end || fields[1] > 0xFFFF || fields[2] > 0xFFFF) {
    return std::nullopt;
  }
  return HidDeviceChange::Ids{static_cast<std::uint16_t>(fields[1]),
                              static_cast<std::uint16_t>(fields[2])};
}

std::unique_ptr<HidChangeMonitor> makeHidChangeMonitor(NotifyChange notify,
                                                       EnumeratePaths enumeratePaths) {
#ifdef __linux__
  if (auto monitor = UdevChangeMonitor::open(notify)) {
    return monitor;
  }
#endif
  return std::make_unique<PollingChangeMonitor>(std::move(notify), std::move(enumeratePaths));
}

}  // namespace korvel2::link
