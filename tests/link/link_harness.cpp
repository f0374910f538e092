/*
 * Builds the virtual box and the link over the harness's own clock, window and tables, and runs
 * the link's UI queue on the test thread. The link reads each channel's enable flag through a
 * callback into uniEnable, so a test may set the flags after construction. connect() and
 * waitUntilReleased() both rely on pumpUntil().
 */
#include "link_harness.h"

#include <gtest/gtest.h>

namespace korvel2::test {

LinkHarness::LinkHarness(box::BoxConfig config, const MakeObservers& makeObservers,
                         sim::VirtualBoxTiming timing)
    : box(clock, config, timing),
      link(box, clock, window,
           {xTable, yTable, gainTables, biasTables,
            [this](int channel) { return uniEnable[channel]; }},
           makeObservers ? makeObservers(clock) : std::vector<link::ReportObserver*>{}) {
  // Recording starts before any test step, so the reports written during connect() are kept too,
  // up to kRecordedReports of them.
  box.startRecording(kRecordedReports);
}

bool LinkHarness::pumpUntil(const std::function<bool()>& done, std::chrono::seconds bound) {
  const auto giveUp = std::chrono::steady_clock::now() + bound;
  for (;;) {
    // Draining before testing lets done() see what the queued tasks changed. Checking the bound
    // afterwards means done() is always tried at least once. The 5 ms wait blocks only until a new
    // task arrives, so the loop does not spin.
    link.uiQueue().drain();
    if (done()) {
      return true;
    }
    if (std::chrono::steady_clock::now() > giveUp) {
      return false;
    }
    link.uiQueue().waitForTask(std::chrono::milliseconds(5));
  }
}

bool LinkHarness::waitUntilReleased() {
  // A device checked out here is handed back at once, when the probe goes.
  return pumpUntil(
      [&] { return box.checkOut(link::kBoxVendorId, link::kBoxProductId) != nullptr; });
}

void LinkHarness::connect() {
  link.uiQueue().drain();  // the transport's first device-change notice
  ASSERT_TRUE(window.linkButtonEnabled);
  link.LinkBtnClick();
  ASSERT_TRUE(link.Connected());
  // connect() counts as complete only once the information reply has reached the window through
  // SetupChannel and the link has gone idle.
  ASSERT_TRUE(pumpUntil([&] { return !window.setupReports.empty(); }));
  ASSERT_TRUE(settle());
}

}  // namespace korvel2::test
