// One box opened through its Linux hidraw node. Reads wait in poll() on the node together with a
// cancel eventfd, so a read without a time-out sleeps until a report, the device's failure or
// cancelRead(), and nothing wakes the process while the box is quiet.
#pragma once

#include <memory>
#include <string>

#include "link/hidraw_report_descriptor.h"
#include "link/hid_transport.h"

namespace korvel2::link {

class HidrawDevice final : public HidDevice {
 public:
  // Opens the node at `path` (a /dev/hidrawN from enumeration) and reads its report descriptor.
  // Null when that fails; `error` then says why, with the path and the system's reason (say a
  // node the user has no access rights to).
  static std::unique_ptr<HidrawDevice> open(const std::string& path, std::uint16_t vendorId,
                                            std::uint16_t productId, std::string& error);

  // Takes ownership of `fd`, an open hidraw node or anything that passes whole reports the same
  // way (one read() gives one report, one write() sends one). Sets the fd non-blocking for its
  // reads. Throws std::system_error when the cancel eventfd cannot be made (no fds left).
  HidrawDevice(int fd, std::uint16_t vendorId, std::uint16_t productId, HidReportLayout layout);
  // Closes the node; no read or write may still be running.
  ~HidrawDevice() override;

  HidrawDevice(const HidrawDevice&) = delete;
  HidrawDevice& operator=(const HidrawDevice&) = delete;

  std::uint16_t vendorId() const override { return vendorId_; }
  std::uint16_t productId() const override { return productId_; }
  std::string serialNumber() const override { return serialNumber_; }
  // The transport names the box from its enumeration (the node itself does not say).
  void setSerialNumber(std::string serialNumber) { serialNumber_ = std::move(serialNumber); }
  HidCaps caps() const override { return layout_.caps; }
  void flush() override;
  bool write(std::span<const std::uint8_t> report) override;
  ReadResult read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override;
  void cancelRead() override;

 private:
  ReadResult readAvailable(std::span<std::uint8_t> buffer);

  int fd_;
  int cancelFd_;
  std::uint16_t vendorId_;
  std::uint16_t productId_;
  HidReportLayout layout_;
  std::string serialNumber_;
};

}  // namespace korvel2::link
