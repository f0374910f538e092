#include "link/hidapi_device.h"

#include <algorithm>
#include <limits>

#include "link/report.h"

namespace korvel2::link {

namespace {

// How long one hidapi read waits before the read looks for a cancel again.
constexpr std::chrono::milliseconds kCancelCheckStep{100};

}  // namespace

HidapiDevice::HidapiDevice(hid_device* handle, std::uint16_t vendorId, std::uint16_t productId,
                           std::string serialNumber)
    : handle_(handle),
      vendorId_(vendorId),
      productId_(productId),
      serialNumber_(std::move(serialNumber)) {}

HidapiDevice::~HidapiDevice() {
  hid_close(handle_);
}

HidCaps HidapiDevice::caps() const {
  // hidapi 0.13 gives no access to the report descriptor. The box's reports are 512 data bytes
  // behind report ID 0, which is what the descriptor states as 513 with the ID counted.
  return {kReportSize, kReportSize};
}

void HidapiDevice::flush() {
  unsigned char scratch[kReportSize];
  // Bounded: a box that keeps sending cannot hold the UI thread here.
  for (int i = 0; i < 256 && hid_read_timeout(handle_, scratch, sizeof scratch, 0) > 0; ++i) {
  }
}

bool HidapiDevice::write(std::span<const std::uint8_t> report) {
  // The first byte is the report ID (0), which hidapi passes on as the report number.
  const int written = hid_write(handle_, report.data(), report.size());
  return written >= 0 && static_cast<std::size_t>(written) == report.size();
}

ReadResult HidapiDevice::read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) {
  if (buffer.size() < 2) {
    return {ReadResult::Status::Failed, 0};
  }
  using Clock = std::chrono::steady_clock;
  const bool forever = timeout.count() > std::numeric_limits<int>::max();
  const Clock::time_point deadline =
      forever ? Clock::time_point::max() : Clock::now() + std::max(timeout, timeout.zero());
  for (;;) {
    if (cancelled_.exchange(false)) {
      return {ReadResult::Status::TimedOut, 0};
    }
    const auto left = forever ? kCancelCheckStep
                              : std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    const auto step = std::clamp(left, std::chrono::milliseconds::zero(), kCancelCheckStep);
    // hidapi returns unnumbered reports without the report ID; put the ID in front so the reply
    // code sits at offset 5 as the layout has it.
    buffer[0] = 0;
    const int received = hid_read_timeout(handle_, buffer.data() + 1, buffer.size() - 1,
                                          static_cast<int>(step.count()));
    if (received < 0) {
      return {ReadResult::Status::Failed, 0};
    }
    if (received > 0) {
      return {ReadResult::Status::Report, static_cast<std::size_t>(received) + 1};
    }
    if (!forever && Clock::now() >= deadline) {
      return {ReadResult::Status::TimedOut, 0};
    }
  }
}

}  // namespace korvel2::link
