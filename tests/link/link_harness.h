// A DeviceLink wired to a virtual box on virtual time, with the test thread as the UI thread.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "link/clock.h"
#include "link/device_link.h"
#include "recording_window.h"
#include "sim/virtual_box.h"

namespace korvel2::test {

class LinkHarness {
 public:
  // Makes the observers the link is given, on the harness's clock; they must outlive it.
  using MakeObservers = std::function<std::vector<link::ReportObserver*>(link::Clock& clock)>;

  explicit LinkHarness(box::BoxConfig config = box::BoxConfig::fourChannelPreset(),
                       const MakeObservers& makeObservers = {},
                       sim::VirtualBoxTiming timing = sim::VirtualBoxTiming::instant());

  // Runs UI tasks until `done` holds. The bound is generous real time, only there so that a
  // broken link fails the test instead of hanging it.
  bool pumpUntil(const std::function<bool()>& done,
                 std::chrono::seconds bound = std::chrono::seconds(30));
  // Performs the start-up enumeration, connects and waits for the information reply.
  void connect();
  // The reports the box keeps for sent(): more than any test sends.
  static constexpr std::size_t kRecordedReports = 4096;

  // Runs UI tasks until the link has sent everything queued, had its answers and written the last
  // report.
  bool settle() { return pumpUntil([&] { return link.idle(); }); }
  // Runs UI tasks until the box is free to be checked out again: after a disconnect, once the
  // link has written its last reports and let the device go.
  bool waitUntilReleased();
  // Reports the box received since the harness was made (or the last box.clearReceived()), once
  // the link has settled.
  std::vector<sim::ReceivedReport> sent() {
    settle();
    return box.received();
  }

  link::VirtualClock clock;
  sim::VirtualBox box;
  RecordingWindow window;
  link::WarpTable xTable{};
  link::WarpTable yTable{};
  link::PerChannelUniformity gainTables{};
  link::PerChannelUniformity biasTables{};
  std::array<std::int32_t, 4> uniEnable{};
  link::DeviceLink link;
};

}  // namespace korvel2::test
