#include "link/device_link.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

namespace korvel2::link {

DeviceLink::DeviceLink(HidTransport& transport, Clock& clock, LinkWindow& window, LinkTables tables)
    : transport_(transport), clock_(clock), window_(window), tables_(tables) {
  // Arrivals and removals are reported on a transport thread; the handling runs on the UI thread.
  transport_.setDeviceChangeHandler([this] { uiQueue_.post([this] { HidCtlDeviceChange(); }); });
}

DeviceLink::~DeviceLink() {
  transport_.setDeviceChangeHandler(nullptr);
  connected_ = false;
  stopReaderAndRelease();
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

void DeviceLink::writeReport() {
  if (!device_) {
    return;
  }
  // A box that claims reports longer than ours gets our 513 bytes, never bytes past the buffer.
  const std::size_t length = std::min(device_->caps().outputReportLength, kReportSize);
  if (!device_->write(std::span<const std::uint8_t>(outputReport_.data(), length))) {
    char line[64];
    std::snprintf(line, sizeof line, "Write failed: command 0x%04X",
                  static_cast<unsigned>(getU32(outputReport_, offset::kWord)));
    log(line);
  }
}

void DeviceLink::awaitReply(ReplyCode code, Clock::Duration timeout, ExchangeWatch::Label label) {
  exchanges_.arm(static_cast<std::uint32_t>(code), clock_.now() + timeout, label);
}

void DeviceLink::checkExchangeTimeouts() {
  for (const std::string& exchange : exchanges_.expire(clock_.now())) {
    transferBusy_ = false;
    log("Timeout: " + exchange);
    window_.exchangeTimedOut(exchange);
  }
}

}  // namespace korvel2::link
