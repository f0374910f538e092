// One box opened through hidapi, for platforms without hidraw (Linux uses HidrawDevice).
#pragma once

#include <hidapi/hidapi.h>

#include <atomic>
#include <string>

#include "link/hid_transport.h"

namespace korvel2::link {

class HidapiDevice final : public HidDevice {
 public:
  HidapiDevice(hid_device* handle, std::uint16_t vendorId, std::uint16_t productId,
               std::string serialNumber);
  ~HidapiDevice() override;

  std::uint16_t vendorId() const override { return vendorId_; }
  std::uint16_t productId() const override { return productId_; }
  std::string serialNumber() const override { return serialNumber_; }
  HidCaps caps() const override;
  void flush() override;
  bool write(std::span<const std::uint8_t> report) override;
  ReadResult read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override;
  // hidapi cannot interrupt a read: a read waits in steps of 100 ms and looks for the cancel
  // between them, so a cancel takes effect within one step.
  void cancelRead() override { cancelled_.store(true); }

 private:
  hid_device* handle_;
  std::uint16_t vendorId_;
  std::uint16_t productId_;
  std::atomic<bool> cancelled_{false};
  std::string serialNumber_;
};

}  // namespace korvel2::link
