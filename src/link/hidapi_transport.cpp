#include "link/hidapi_transport.h"

#include <hidapi/hidapi.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "link/hid_change_monitor.h"
#include "link/hidapi_device.h"

#ifdef __linux__
#include "link/hidraw_device.h"
#endif

namespace korvel2::link {

namespace {

class HidapiTransport final : public HidTransport {
 public:
  explicit HidapiTransport(HidProblemLog problemLog) : problemLog_(std::move(problemLog)) {
    if (!problemLog_) {
      problemLog_ = [](std::string_view line) {
        std::fprintf(stderr, "korvel2: %.*s\n", static_cast<int>(line.size()), line.data());
      };
    }
    hid_init();
    monitor_ = makeHidChangeMonitor([this](const HidDeviceChange& change) { notify(change); },
                                    [this] { return enumeratePaths(); });
  }

  ~HidapiTransport() override {
    monitor_.reset();  // no notices after this
    hid_exit();
  }

  std::vector<HidDeviceInfo> enumerate() override {
    std::vector<HidDeviceInfo> devices;
    hid_device_info* list = hid_enumerate(0, 0);
    for (hid_device_info* it = list; it != nullptr; it = it->next) {
      devices.push_back({it->vendor_id, it->product_id, it->path ? it->path : ""});
    }
    hid_free_enumeration(list);
    return devices;
  }

  void setDeviceChangeHandler(DeviceChangeHandler handler) override {
    const bool announce = static_cast<bool>(handler);
    {
      std::lock_guard lock(handlerMutex_);
      handler_ = std::move(handler);
    }
    if (announce && monitor_) {
      monitor_->announceOnce();
    }
  }

  std::unique_ptr<HidDevice> checkOut(std::uint16_t vendorId, std::uint16_t productId) override {
#ifdef __linux__
    // hidapi's hidraw backend names each device by its node; open the first that opens.
    for (const HidDeviceInfo& device : enumerate()) {
      if (device.vendorId != vendorId || device.productId != productId) {
        continue;
      }
      std::string error;
      if (auto opened = HidrawDevice::open(device.path, vendorId, productId, error)) {
        return opened;
      }
      problemLog_(error);
    }
    return nullptr;
#else
    hid_device* handle = hid_open(vendorId, productId, nullptr);
    if (handle == nullptr) {
      return nullptr;
    }
    return std::make_unique<HidapiDevice>(handle, vendorId, productId);
#endif
  }

 private:
  void notify(const HidDeviceChange& change) {
    // Held while the handler runs, so replacing the handler waits for a running notice.
    std::lock_guard lock(handlerMutex_);
    if (handler_) {
      handler_(change);
    }
  }

  std::set<std::string> enumeratePaths() {
    std::set<std::string> paths;
    for (const HidDeviceInfo& device : enumerate()) {
      paths.insert(device.path);
    }
    return paths;
  }

  HidProblemLog problemLog_;
  std::mutex handlerMutex_;
  DeviceChangeHandler handler_;
  std::unique_ptr<HidChangeMonitor> monitor_;
};

}  // namespace

std::unique_ptr<HidTransport> makeHidapiTransport(HidProblemLog problemLog) {
  return std::make_unique<HidapiTransport>(std::move(problemLog));
}

}  // namespace korvel2::link
