// The box as korvel2-cli talks to it: the transport (hidapi, or the virtual box), the clock, the
// protocol trace and a DeviceLink, with this object as the link's window. There is no event loop:
// the session drains the link's UI queue on the calling thread until what it waits for holds.
// Nothing is ever asked of the user.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/box_information.h"
#include "link/clock.h"
#include "link/device_link.h"
#include "link/hid_transport.h"
#include "link/link_tables.h"
#include "link/link_window.h"
#include "link/report_observer.h"
#include "sim/fault_spec.h"
#include "sim/virtual_box_timing.h"

namespace korvel2::sim {
class VirtualBox;
class VirtualBoxes;
}  // namespace korvel2::sim

namespace korvel2::tools {

struct BoxSessionOptions {
  // Virtual boxes instead of the hardware: `virtualBoxCount` of them (1..8), with distinct
  // serial numbers.
  bool virtualBox = false;
  int virtualBoxCount = 1;
  sim::VirtualBoxTiming virtualBoxTiming = sim::VirtualBoxTiming::usb();
  std::vector<sim::FaultSpec> virtualBoxFaults;
  std::optional<std::filesystem::path> trace;
  // Only the box with this USB serial number (or port path); empty: the first box.
  std::string serial;
  // Told of every report that crosses the link, besides the trace; must outlive the session.
  std::vector<link::ReportObserver*> observers;
};

class BoxSession final : public link::LinkWindow {
 public:
  // Throws std::runtime_error naming the trace file when it cannot be written.
  explicit BoxSession(const BoxSessionOptions& options);
  ~BoxSession() override;

  // The boxes present (only the one with the wanted serial, when one was given).
  std::vector<link::HidDeviceInfo> boxes();
  // Connects to the box with `serial` (empty: the session's choice) and waits for its version
  // and information. False with a one-line reason.
  bool connect(const std::string& serial, std::string& problem);
  // Runs the link's work on this thread until `done` holds or the connection ends.
  void runUntil(const std::function<bool()>& done);
  // Waits until everything queued is on the wire and answered, then lets the box go without a
  // word more (no return to normal: the tool changed nothing it would have to undo).
  void release();

  link::DeviceLink& link() { return *link_; }
  const link::BoxInformation& information() const { return *information_; }
  int firmware() const { return version_.value_or(0); }
  // Bit n: the box has channel n + 1.
  unsigned channelMask() const;
  // The tables the link streams from.
  link::WarpTable& xTable() { return xTable_; }
  link::WarpTable& yTable() { return yTable_; }
  // The virtual box the session is connected to (the first one before it connects); none on
  // the hardware.
  sim::VirtualBox* virtualBox();
  // Told of every exchange the box left unanswered.
  void onTimeout(std::function<void(std::string_view)> handler) { timeout_ = std::move(handler); }

  // LinkWindow.
  void appendLog(std::string_view line) override;
  void boxPresenceChanged(bool present) override { present_ = present; }
  void connecting() override {}
  void connectionChanged(bool connected) override;
  void beforeDisconnect() override {}
  void DisConnect() override {}
  void SetupChannel(const link::BoxInformation& information) override;
  void inputResolutionChanged(const link::Resolution&) override {}
  void outputResolutionChanged(const link::Resolution&) override {}
  void registerWriteDone() override {}
  void registerValues(std::span<const box::RegisterPair>) override {}
  void ReadBank2() override {}
  void exchangeTimedOut(std::string_view exchange) override;
  void boxVersion(int version) override { version_ = version; }

 private:
  std::unique_ptr<link::Clock> clock_;
  std::unique_ptr<link::HidTransport> transport_;
  sim::VirtualBoxes* virtualBoxes_ = nullptr;  // the transport, when it is virtual
  std::unique_ptr<link::ReportObserver> trace_;
  link::WarpTable xTable_{};
  link::WarpTable yTable_{};
  link::PerChannelUniformity gainTables_{};
  link::PerChannelUniformity biasTables_{};
  std::unique_ptr<link::DeviceLink> link_;
  std::string wantedSerial_;

  bool present_ = false;
  bool connected_ = false;
  int timeouts_ = 0;
  std::string lastTimeout_;
  std::optional<int> version_;
  std::optional<link::BoxInformation> information_;
  std::function<void(std::string_view)> timeout_;
};

// With several boxes present and none named, a command that changes a box does not guess: the
// script must say which. Empty when the box is clear.
std::string severalBoxesProblem(BoxSession& session, const BoxSessionOptions& options);

}  // namespace korvel2::tools
