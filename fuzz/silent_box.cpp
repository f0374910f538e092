/*
 * A box that never answers. Each device checked out of it shares the box's Line, so the reports
 * the link writes are kept there, and a read blocks until cancelRead(). The link's reader thread
 * and the caller's thread both touch the Line, so every access holds its mutex and every wait goes
 * through its condition variable. waitForReader() returns once a read has marked itself as
 * waiting, and written() returns a copy of every report kept so far.
 */
#include "silent_box.h"

#include <algorithm>

namespace korvel2::fuzz {

namespace {

class SilentDevice final : public link::HidDevice {
 public:
  explicit SilentDevice(SilentBox::Line& line) : line_(line) {}

  std::uint16_t vendorId() const override { return link::kBoxVendorId; }
  std::uint16_t productId() const override { return link::kBoxProductId; }
  std::string serialNumber() const override { return {}; }
  link::HidCaps caps() const override { return {link::kReportSize, link::kReportSize}; }
  void flush() override {}

  bool write(std::span<const std::uint8_t> data) override {
    link::Report report{};
    // A longer write is cut to one report, and a shorter one leaves the rest of the report zero.
    std::copy_n(data.begin(), std::min(data.size(), report.size()), report.begin());
    const std::lock_guard lock(line_.mutex);
    line_.written.push_back(report);
    return true;
  }

  // Waits for cancelRead() whatever the time-out: the box has nothing to say.
  link::ReadResult read(std::span<std::uint8_t>, std::chrono::milliseconds) override {
    std::unique_lock lock(line_.mutex);
    line_.reading = true;
    line_.changed.notify_all();
    line_.changed.wait(lock, [&] { return line_.cancelled; });
    // Clearing the flag makes one cancel end only one read, so the next read waits again.
    line_.cancelled = false;
    line_.reading = false;
    return {link::ReadResult::Status::TimedOut, 0};
  }

  void cancelRead() override {
    const std::lock_guard lock(line_.mutex);
    line_.cancelled = true;
    line_.changed.notify_all();
  }

 private:
  SilentBox::Line& line_;
};

}  // namespace

std::vector<link::HidDeviceInfo> SilentBox::enumerate() {
  return {{link::kBoxVendorId, link::kBoxProductId, "silent-box"}};
}

void SilentBox::setDeviceChangeHandler(DeviceChangeHandler handler) {
  if (handler) {
    handler(link::HidDeviceChange::unknown());
  }
}

std::unique_ptr<link::HidDevice> SilentBox::checkOut(std::uint16_t vendorId,
                                                     std::uint16_t productId) {
  if (vendorId != link::kBoxVendorId || productId != link::kBoxProductId) {
    return nullptr;
  }
  return std::make_unique<SilentDevice>(line_);
}

void SilentBox::waitForReader() {
  std::unique_lock lock(line_.mutex);
  line_.changed.wait(lock, [&] { return line_.reading; });
}

std::vector<link::Report> SilentBox::written() {
  const std::lock_guard lock(line_.mutex);
  return line_.written;
}

}  // namespace korvel2::fuzz
