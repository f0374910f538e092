#include "link/hidapi_transport.h"

#include <hidapi/hidapi.h>

#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "link/hid_change_monitor.h"
#include "link/hidapi_device.h"

namespace korvel2::link {

namespace {

class HidapiTransport final : public HidTransport {
 public:
  HidapiTransport() {
    hid_init();
    monitor_ = makeHidChangeMonitor([this] { notify(); }, [this] { return enumeratePaths(); });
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
    hid_device* handle = hid_open(vendorId, productId, nullptr);
    if (handle == nullptr) {
      return nullptr;
    }
    return std::make_unique<HidapiDevice>(handle, vendorId, productId);
  }

 private:
  void notify() {
    // Held while the handler runs, so replacing the handler waits for a running notice.
    std::lock_guard lock(handlerMutex_);
    if (handler_) {
      handler_();
    }
  }

  std::set<std::string> enumeratePaths() {
    std::set<std::string> paths;
    for (const HidDeviceInfo& device : enumerate()) {
      paths.insert(device.path);
    }
    return paths;
  }

  std::mutex handlerMutex_;
  DeviceChangeHandler handler_;
  std::unique_ptr<HidChangeMonitor> monitor_;
};

}  // namespace

std::unique_ptr<HidTransport> makeHidapiTransport() {
  return std::make_unique<HidapiTransport>();
}

}  // namespace korvel2::link
