#include "link/hidapi_transport.h"

#include <hidapi/hidapi.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "files/text_encoding.h"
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
      HidDeviceInfo& device =
          devices.emplace_back(it->vendor_id, it->product_id, it->path ? it->path : "");
      device.serialNumber = utf8(it->serial_number);
      if (device.serialNumber.empty()) {
        device.serialNumber = usbPortPath(device.path);
      }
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
    return checkOutMatching(vendorId, productId, nullptr);
  }

  std::unique_ptr<HidDevice> checkOutSerial(std::uint16_t vendorId, std::uint16_t productId,
                                            std::string_view serialNumber) override {
    return checkOutMatching(vendorId, productId, &serialNumber);
  }

 private:
  // Opens the first device with these ids (and this serial number, when one is asked for) that
  // opens.
  std::unique_ptr<HidDevice> checkOutMatching(std::uint16_t vendorId, std::uint16_t productId,
                                              const std::string_view* serialNumber) {
    for (const HidDeviceInfo& device : enumerate()) {
      if (device.vendorId != vendorId || device.productId != productId ||
          (serialNumber != nullptr && device.serialNumber != *serialNumber)) {
        continue;
      }
#ifdef __linux__
      // hidapi's hidraw backend names each device by its node.
      std::string error;
      if (auto opened = HidrawDevice::open(device.path, vendorId, productId, error)) {
        opened->setSerialNumber(device.serialNumber);
        return opened;
      }
      problemLog_(error);
#else
      if (hid_device* handle = hid_open_path(device.path.c_str())) {
        return std::make_unique<HidapiDevice>(handle, vendorId, productId, device.serialNumber);
      }
#endif
    }
    return nullptr;
  }

  // hidapi gives the serial number as wide characters; the program's text is UTF-8.
  static std::string utf8(const wchar_t* text) {
    std::string out;
    for (; text != nullptr && *text != 0; ++text) {
      files::appendUtf8(out, static_cast<char32_t>(*text));
    }
    return out;
  }

  // Where the box is plugged in, for a box without a serial number. On Linux the hidraw node's
  // device is a HID device under a USB interface under the USB device, named by its port path
  // ("1-1.2"); elsewhere hidapi's path already names the port.
  static std::string usbPortPath(const std::string& path) {
#ifdef __linux__
    std::error_code failed;
    const std::filesystem::path hid = std::filesystem::canonical(
        std::filesystem::path("/sys/class/hidraw") / std::filesystem::path(path).filename() /
            "device",
        failed);
    if (!failed) {
      return hid.parent_path().parent_path().filename().string();
    }
#endif
    return path;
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
