#include "sim/virtual_boxes.h"

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace korvel2::sim {

std::string virtualBoxSerial(int index) {
  if (index < 0 || index >= kMostVirtualBoxes) {
    throw std::out_of_range("virtual box index out of range");
  }
  // kVirtualBoxSerial is "K2VIRTUAL" and a four-digit number from 0001.
  char serial[32];
  std::snprintf(serial, sizeof serial, "K2VIRTUAL%04d", index + 1);
  return serial;
}

VirtualBoxes::VirtualBoxes(link::Clock& clock, int count, box::BoxConfig config,
                           VirtualBoxTiming timing) {
  if (count < 1 || count > kMostVirtualBoxes) {
    throw std::out_of_range("virtual box count out of range");
  }
  for (int index = 0; index < count; ++index) {
    boxes_.push_back(std::make_unique<VirtualBox>(clock, config, timing, virtualBoxSerial(index)));
  }
}

VirtualBoxes::~VirtualBoxes() = default;

std::vector<link::HidDeviceInfo> VirtualBoxes::enumerate() {
  std::vector<link::HidDeviceInfo> devices;
  for (const auto& box : boxes_) {
    for (link::HidDeviceInfo& device : box->enumerate()) {
      devices.push_back(std::move(device));
    }
  }
  return devices;
}

void VirtualBoxes::setDeviceChangeHandler(DeviceChangeHandler handler) {
  // Each box announces itself as its handler goes in; those announcements are held back and
  // one is made at the end, so the owner enumerates once. A real change during the
  // installation is covered by that last announcement, after which the owner enumerates.
  auto installing = std::make_shared<std::atomic<bool>>(true);
  for (const auto& box : boxes_) {
    if (!handler) {
      box->setDeviceChangeHandler({});
      continue;
    }
    box->setDeviceChangeHandler([handler, installing](const link::HidDeviceChange& change) {
      if (!installing->load()) {
        handler(change);
      }
    });
  }
  installing->store(false);
  if (handler) {
    handler(link::HidDeviceChange::unknown());
  }
}

std::unique_ptr<link::HidDevice> VirtualBoxes::checkOut(std::uint16_t vendorId,
                                                        std::uint16_t productId) {
  for (const auto& box : boxes_) {
    if (auto device = box->checkOut(vendorId, productId)) {
      return device;
    }
  }
  return nullptr;
}

std::unique_ptr<link::HidDevice> VirtualBoxes::checkOutSerial(std::uint16_t vendorId,
                                                              std::uint16_t productId,
                                                              std::string_view serialNumber) {
  for (std::size_t index = 0; index < boxes_.size(); ++index) {
    if (virtualBoxSerial(static_cast<int>(index)) == serialNumber) {
      return boxes_[index]->checkOut(vendorId, productId);
    }
  }
  return nullptr;
}

}  // namespace korvel2::sim
