// VirtualBox: a Tavrix box in software behind the same transport interface as real hardware.
// What it does with each report is the box's protocol (box::BoxProtocol); the virtual box adds
// the transport, the USB pace, faults and recording around it, and lets others read its state
// through box::StateReader.
// Enumeration lists it while it is plugged in; checking it out gives its device. The box acts on
// a report once the whole report has arrived; its reply becomes readable as the timing and the
// fault plan say, never before an earlier reply.
//
// Time. Every wait and timestamp is on the box's link::Clock. With the usb timing a write blocks
// for 9 ms of that clock (as a hidraw write does) without holding up reads. A thread of the box
// sleeps on the clock until the next reply is due; it never wakes on a period.
//
// Virtual time (link::VirtualClock, which moves only when someone moves it). The box moves the
// clock forward itself for its own pace, so tests on virtual time get their replies without
// advancing by hand:
// - a usb write advances the clock to 9 ms after the write began;
// - a read that would wait for a reply already on its way (its report arrived and any fault
//   lateness has passed) advances the clock to the moment that reply becomes readable, and
//   takes it. Time therefore moves when a reader waits for a reply, not behind the test's back
//   while it is still writing: a test that writes two reports and then reads sees the replies
//   at exactly 18 ms and 27 ms after the first write began.
// Fault lateness (answerLate, delayReplyTo, late: faults) is misbehaviour, not pace: the box
// never moves the clock across it, so on virtual time it passes only when the test or the code
// under test moves the clock.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "box/box_config.h"
#include "box/box_protocol.h"
#include "box/state_reader.h"
#include "link/clock.h"
#include "link/hid_transport.h"
#include "link/report.h"
#include "sim/fault_plan.h"
#include "sim/report_recording.h"
#include "sim/virtual_box_timing.h"

namespace korvel2::sim {

// The virtual box's USB serial number: always the same, so what the program keeps per box
// finds the virtual box again on the next run. Several virtual boxes count on from it
// (virtualBoxSerial).
inline constexpr std::string_view kVirtualBoxSerial = "K2VIRTUAL0001";

class VirtualBox final : public link::HidTransport, public box::StateReader {
 public:
  // `clock` must outlive the box. `serialNumber` is what enumeration and the checked-out
  // device report as the box's USB serial number.
  explicit VirtualBox(link::Clock& clock,
                      box::BoxConfig config = box::BoxConfig::fourChannelPreset(),
                      VirtualBoxTiming timing = VirtualBoxTiming::instant(),
                      std::string serialNumber = std::string(kVirtualBoxSerial));
  ~VirtualBox() override;

  VirtualBox(const VirtualBox&) = delete;
  VirtualBox& operator=(const VirtualBox&) = delete;

  // Transport.
  std::vector<link::HidDeviceInfo> enumerate() override;
  // Announces once at once, on the calling thread, as a fresh transport would.
  void setDeviceChangeHandler(DeviceChangeHandler handler) override;
  std::unique_ptr<link::HidDevice> checkOut(std::uint16_t vendorId,
                                            std::uint16_t productId) override;

  // Cable. Unplugging empties what is waiting to be read or on its way, makes reads and writes
  // of a checked-out device fail and tells the device-change handler (on the calling thread; for
  // an unplug fault, on the writing thread).
  void unplug();
  void plug();
  bool plugged() const;
  // Tells the device-change handler of a change elsewhere on the bus (another HID device
  // arriving or leaving, or a notice that cannot name its device), on the calling thread.
  void announceDeviceChange(const link::HidDeviceChange& change);

  FaultPlan& faults();
  VirtualBoxTiming timing() const;

  // Device side.
  void sendResolutionNotice(link::ReplyCode code, int channel);
  void setInputResolution(int channel, link::Resolution resolution);
  void setOutputResolution(int channel, link::Resolution resolution);
  // Runs `look` with the box's state, safely against concurrent writes.
  void inspect(const std::function<void(const box::BoxProtocol&)>& look) const override;

  // All reports received since the box was made (a counter; nothing is kept for it).
  std::size_t reportsReceived() const;

  // Recording, for tests that look at what was sent. The box keeps no report until asked:
  // startRecording() forgets what was recorded and keeps the reports received from then on,
  // at most `capacity` of them; when full, the oldest is dropped for each new one. A capacity
  // of 0 stops recording.
  void startRecording(std::size_t capacity);
  // The recorded reports, oldest first (empty when not recording).
  std::vector<ReceivedReport> received() const;
  // Forgets what was recorded; recording goes on with the same capacity.
  void clearReceived();

  struct Core;  // shared with checked-out devices

 private:
  std::shared_ptr<Core> core_;
  std::jthread delivery_;  // makes replies readable when they are due
};

}  // namespace korvel2::sim
