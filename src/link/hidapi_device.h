// One box opened through hidapi.
#pragma once

#include <hidapi/hidapi.h>

#include "link/hid_transport.h"

namespace korvel2::link {

class HidapiDevice final : public HidDevice {
 public:
  HidapiDevice(hid_device* handle, std::uint16_t vendorId, std::uint16_t productId);
  ~HidapiDevice() override;

  std::uint16_t vendorId() const override { return vendorId_; }
  std::uint16_t productId() const override { return productId_; }
  HidCaps caps() const override;
  void flush() override;
  bool write(std::span<const std::uint8_t> report) override;
  ReadResult read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override;
  // hidapi cannot cancel a read; the reader's 100 ms read steps bound the wait instead.
  void cancelRead() override {}

 private:
  hid_device* handle_;
  std::uint16_t vendorId_;
  std::uint16_t productId_;
};

}  // namespace korvel2::link
