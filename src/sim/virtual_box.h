// VirtualBox: a Tavrix box in software behind the same transport interface as real hardware.
// Enumeration lists it while it is plugged in; checking it out gives its device. Replies are made
// when a report is written and become readable by the reader, subject to the fault plan. Every
// received report is recorded with the clock's time.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "link/clock.h"
#include "link/hid_transport.h"
#include "link/report.h"
#include "sim/box_config.h"
#include "sim/box_protocol.h"
#include "sim/fault_plan.h"

namespace korvel2::sim {

struct ReceivedReport {
  link::Clock::TimePoint time;
  link::Report bytes{};  // what was written, zero beyond `length`
  std::size_t length = 0;

  std::uint32_t commandWord() const { return link::getU32(bytes, link::offset::kWord); }
};

class VirtualBox final : public link::HidTransport {
 public:
  // `clock` must outlive the box.
  explicit VirtualBox(link::Clock& clock,
                      VirtualBoxConfig config = VirtualBoxConfig::fourChannelPreset());
  ~VirtualBox() override;

  VirtualBox(const VirtualBox&) = delete;
  VirtualBox& operator=(const VirtualBox&) = delete;

  // Transport.
  std::vector<link::HidDeviceInfo> enumerate() override;
  // Announces once at once, on the calling thread, as a fresh transport would.
  void setDeviceChangeHandler(DeviceChangeHandler handler) override;
  std::unique_ptr<link::HidDevice> checkOut(std::uint16_t vendorId,
                                            std::uint16_t productId) override;

  // Cable. Unplugging empties what is waiting to be read, makes reads and writes of a
  // checked-out device fail and tells the device-change handler (on the calling thread).
  void unplug();
  void plug();
  bool plugged() const;

  FaultPlan& faults();

  // Device side.
  void sendResolutionNotice(link::ReplyCode code, int channel);
  void setInputResolution(int channel, link::Resolution resolution);
  void setOutputResolution(int channel, link::Resolution resolution);
  // Runs `look` with the box's state, safely against concurrent writes.
  void inspect(const std::function<void(const BoxProtocol&)>& look) const;

  // Recording.
  std::size_t reportsReceived() const;           // all reports since the box was made
  std::vector<ReceivedReport> received() const;  // those since the last clearReceived()
  void clearReceived();

  struct Core;  // shared with checked-out devices

 private:
  std::shared_ptr<Core> core_;
  std::jthread lateReplies_;  // moves late replies to the readable queue when they are due
};

}  // namespace korvel2::sim
