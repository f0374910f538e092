#include "link/hid_change_monitor.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#ifdef __linux__
#include <libudev.h>
#include <poll.h>
#endif

namespace korvel2::link {

namespace {

constexpr std::chrono::milliseconds kStep{100};

// Re-enumerates every second; used where no udev monitor is available.
class PollingChangeMonitor final : public HidChangeMonitor {
 public:
  PollingChangeMonitor(std::function<void()> notify, EnumeratePaths enumeratePaths)
      : notify_(std::move(notify)),
        enumeratePaths_(std::move(enumeratePaths)),
        thread_([this](std::stop_token stop) { run(stop); }) {}

  void announceOnce() override { announce_.store(true); }

 private:
  void run(std::stop_token stop) {
    std::set<std::string> known = enumeratePaths_();
    int stepsUntilScan = 10;
    while (!stop.stop_requested()) {
      std::this_thread::sleep_for(kStep);
      bool changed = announce_.exchange(false);
      if (--stepsUntilScan == 0) {
        stepsUntilScan = 10;
        std::set<std::string> now = enumeratePaths_();
        changed = changed || now != known;
        known = std::move(now);
      }
      if (changed && !stop.stop_requested()) {
        notify_();
      }
    }
  }

  std::function<void()> notify_;
  EnumeratePaths enumeratePaths_;
  std::atomic<bool> announce_{false};
  std::jthread thread_;
};

#ifdef __linux__
// Arrivals and removals of hidraw nodes from udev's netlink monitor.
class UdevChangeMonitor final : public HidChangeMonitor {
 public:
  UdevChangeMonitor(std::function<void()> notify, udev* context, udev_monitor* monitor)
      : notify_(std::move(notify)),
        udev_(context),
        monitor_(monitor),
        thread_([this](std::stop_token stop) { run(stop); }) {}

  ~UdevChangeMonitor() override {
    thread_.request_stop();
    thread_.join();
    udev_monitor_unref(monitor_);
    udev_unref(udev_);
  }

  void announceOnce() override { announce_.store(true); }

  static std::unique_ptr<HidChangeMonitor> open(std::function<void()> notify) {
    udev* context = udev_new();
    if (context == nullptr) {
      return nullptr;
    }
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    if (monitor == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
      if (monitor != nullptr) {
        udev_monitor_unref(monitor);
      }
      udev_unref(context);
      return nullptr;
    }
    return std::make_unique<UdevChangeMonitor>(std::move(notify), context, monitor);
  }

 private:
  void run(std::stop_token stop) {
    pollfd watch{udev_monitor_get_fd(monitor_), POLLIN, 0};
    while (!stop.stop_requested()) {
      bool changed = announce_.exchange(false);
      if (poll(&watch, 1, static_cast<int>(kStep.count())) > 0 && (watch.revents & POLLIN)) {
        if (udev_device* device = udev_monitor_receive_device(monitor_)) {
          udev_device_unref(device);
          changed = true;
        }
      }
      if (changed && !stop.stop_requested()) {
        notify_();
      }
    }
  }

  std::function<void()> notify_;
  udev* udev_;
  udev_monitor* monitor_;
  std::atomic<bool> announce_{false};
  std::jthread thread_;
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
