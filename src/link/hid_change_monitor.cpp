#include "link/hid_change_monitor.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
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
  PollingChangeMonitor(std::function<void()> notify, EnumeratePaths enumeratePaths)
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
        notify_();
      }
      lock.lock();
    }
  }

  std::function<void()> notify_;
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
  UdevChangeMonitor(std::function<void()> notify, udev* context, udev_monitor* monitor, int wakeFd)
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

  static std::unique_ptr<HidChangeMonitor> open(std::function<void()> notify) {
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
      bool changed = announce_.exchange(false);
      if (watch[0].revents & POLLIN) {
        // The socket is non-blocking: take every queued event, so one burst gives one notice.
        while (udev_device* device = udev_monitor_receive_device(monitor_)) {
          udev_device_unref(device);
          changed = true;
        }
      }
      if (changed && !stopping_.load()) {
        notify_();
      }
    }
  }

  std::function<void()> notify_;
  udev* udev_;
  udev_monitor* monitor_;
  int wakeFd_;
  std::atomic<bool> announce_{false};
  std::atomic<bool> stopping_{false};
  std::thread thread_;  // started in the constructor body, once every member it uses exists
};
#endif

}  // namespace

std::unique_ptr<HidChangeMonitor> makeHidChangeMonitor(std::function<void()> notify,
                                                       EnumeratePaths enumeratePaths) {
#ifdef __linux__
  if (auto monitor = UdevChangeMonitor::open(notify)) {
    return monitor;
  }
#endif
  return std::make_unique<PollingChangeMonitor>(std::move(notify), std::move(enumeratePaths));
}

}  // namespace korvel2::link
