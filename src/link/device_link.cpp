#include "link/device_link.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

namespace korvel2::link {

DeviceLink::DeviceLink(HidTransport& transport, Clock& clock, LinkWindow& window, LinkTables tables,
                       std::vector<ReportObserver*> observers)
    : transport_(transport),
      clock_(clock),
      window_(window),
      tables_(tables),
      observers_(std::move(observers)) {
  // Arrivals and removals are reported on a transport thread; the handling runs on the UI thread.
  transport_.setDeviceChangeHandler([this] { uiQueue_.post([this] { HidCtlDeviceChange(); }); });
}

DeviceLink::~DeviceLink() {
  transport_.setDeviceChangeHandler(nullptr);
  connected_ = false;
  // Destroying a reader abandons its hand-over instead of running it: no call reaches the
  // window from here.
  reader_.reset();
  device_.reset();
  retiringReader_.reset();
  retiringDevice_.reset();
}

void DeviceLink::setCurrentChannel(int channel) {
  if (channel < 0 || channel > 3) {
    throw std::out_of_range("CurrentChannel must be 0..3, not " + std::to_string(channel));
  }
  currentChannel_ = channel;
}

void DeviceLink::log(std::string_view line) {
  window_.appendLog(line);
}

void DeviceLink::writeOutputReport(const Acknowledged* acknowledged) {
  if (acknowledged != nullptr && acknowledged->begins) {
    exchange_.begin(acknowledged->step.kind);  // TransferBusy, set right before the write
  }
  // Before the write: the box's answer may be read (and traced) before write() returns.
  for (ReportObserver* observer : observers_) {
    observer->reportWritten(outputReport_);
  }
  // A box that claims reports longer than ours gets our 513 bytes, never bytes past the buffer.
  const std::size_t length = std::min(device_->caps().outputReportLength, kReportSize);
  if (!device_->write(std::span<const std::uint8_t>(outputReport_.data(), length))) {
    char line[64];
    std::snprintf(line, sizeof line, "Write failed: command 0x%04X",
                  static_cast<unsigned>(getU32(outputReport_, offset::kWord)));
    log(line);
  }
  if (acknowledged != nullptr) {
    exchange_.sent(acknowledged->step, acknowledged->subject, clock_.now());
  }
}

void DeviceLink::checkExchangeTimeouts() {
  if (const std::optional<std::string> step = exchange_.expire(clock_.now())) {
    log("Timeout: " + *step);
    window_.exchangeTimedOut(*step);
  }
}

}  // namespace korvel2::link
