// Connecting and disconnecting through the real reader thread and hand-over.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "link_harness.h"

namespace korvel2::test {
namespace {

using namespace std::chrono_literals;

TEST(ConnectionTest, ConnectLogsTheBoxAndDispatchesVersionThenInformation) {
  box::BoxConfig config = box::BoxConfig::fourChannelPreset();
  config.channels[3].input = {720, 576};
  config.boxType = 602;
  LinkHarness h(config);
  h.link.uiQueue().drain();
  EXPECT_EQ(h.window.disconnectResets, 1);  // the start-up device-change notice
  EXPECT_TRUE(h.window.linkButtonEnabled);

  h.link.LinkBtnClick();
  EXPECT_EQ(h.window.captions.back(), kTextDisConnect);
  EXPECT_EQ(h.window.firstPageShown, 1);
  EXPECT_EQ(h.window.pagesFocused, 1);
  EXPECT_TRUE(h.link.readerRunning());
  ASSERT_GE(h.window.log.size(), 2u);
  EXPECT_EQ(h.window.log[0], "VID:0416 PID:FE01");
  EXPECT_EQ(h.window.log[1], "Dev->Caps.OutputReportByteLength:0201");

  const auto sent = h.sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].commandWord(), 0x0001u);
  EXPECT_EQ(sent[1].commandWord(), 0x0002u);
  EXPECT_EQ(sent[1].time - sent[0].time, 50ms);

  // Both replies were waiting while LinkBtnClick ran; they are dispatched after it, in order.
  ASSERT_TRUE(h.pumpUntil([&] { return !h.window.setupReports.empty(); }));
  EXPECT_EQ(h.window.log.back(), "Ver :517");
  EXPECT_EQ(h.window.setupReports[0].boxType, 602);
  EXPECT_EQ(h.link.InputResolution()[3], (link::Resolution{720, 576}));
  EXPECT_EQ(h.link.BoxType(), 602);
}

TEST(ConnectionTest, DisconnectWhileIdleEndsTheReaderAndSilencesEverySender) {
  LinkHarness h;
  h.window.onBeforeDisconnect = [&] {
    EXPECT_TRUE(h.link.Connected());
    h.link.BackToNormal(0b0011);
  };
  h.connect();
  h.box.faults().stopAnswering();  // the edge blend's reply stays owed, the read waits its turn
  const std::size_t before = h.box.reportsReceived() + 1;  // with the edge blend
  h.link.SetEdgeBlend(0, 100);
  h.link.readBank(0);
  ASSERT_TRUE(h.pumpUntil([&] { return h.box.reportsReceived() == before; }));
  EXPECT_EQ(h.link.queuedCount(), 1u);

  h.link.LinkBtnClick();
  EXPECT_FALSE(h.link.Connected());
  EXPECT_FALSE(h.link.readerRunning());
  EXPECT_EQ(h.window.captions.back(), kTextConnect);
  EXPECT_EQ(h.window.beforeDisconnectCalls, 1);
  EXPECT_EQ(h.window.disconnectResets, 2);
  EXPECT_FALSE(h.link.RegisterReplyPending());
  EXPECT_FALSE(h.link.SecondHalfPending());
  EXPECT_FALSE(h.link.TransferBusy());  // what was owed and queued went with the connection
  EXPECT_EQ(h.link.queuedCount(), 0u);
  ASSERT_TRUE(h.waitUntilReleased());
  EXPECT_EQ(h.box.reportsReceived(), before + 2);  // BackToNormal for CH 1 and CH 2, no read

  h.link.SendTable();
  h.link.SetColorGain(0, 10);
  h.link.GetVersion();
  h.link.uiQueue().drain();
  EXPECT_EQ(h.box.reportsReceived(), before + 2);
}

// Counts the reports the reader has read (reader thread).
class ReadCounter final : public link::ReportObserver {
 public:
  void reportWritten(const link::Report&) override {}
  void reportReceived(const link::Report&) override { ++count; }
  std::atomic<int> count{0};
};

// The last acknowledgement of an exchange arrives while BackToNormal waits at the start of a
// disconnect: the reader hands it over, but the exchange ended with the connection, so the reply
// changes nothing (no "Write Done!", no "WPM") and nothing more is written.
TEST(ConnectionTest, AReplyHandedOverWhenTheUserDisconnectsChangesNothing) {
  const struct {
    const char* name;
    std::size_t reports;  // in the exchange; the reply to the last one comes late
    std::function<void(link::DeviceLink&)> start;
  } cases[] = {
      {"0x1003 after a warp-table transfer", 85, [](auto& l) { l.SendTable(); }},
      {"0x0401 after a Save to Box", 13, [](auto& l) { l.StartSaveToBox(2); }},
      {"0x3001 after a busy command", 1, [](auto& l) { l.SetColorGain(0, 10); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReadCounter reads;
    LinkHarness h(box::BoxConfig::fourChannelPreset(),
                  [&](link::Clock&) { return std::vector<link::ReportObserver*>{&reads}; });
    h.connect();
    const std::size_t last = h.box.reportsReceived() + c.reports;
    h.box.faults().delayReplyTo(last, 500ms);
    c.start(h.link);
    ASSERT_TRUE(h.pumpUntil([&] { return h.box.reportsReceived() == last; }));
    ASSERT_TRUE(h.link.TransferBusy());
    const int readBefore = reads.count;
    h.window.onBeforeDisconnect = [&] {
      h.link.BackToNormal(0);  // a single-channel box: only the one-second wait, which lets the
                               // late reply come
      const auto giveUp = std::chrono::steady_clock::now() + 30s;
      while (reads.count == readBefore && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(1ms);
      }
      ASSERT_EQ(reads.count, readBefore + 1);
    };
    const std::size_t logLines = h.window.log.size();

    h.link.LinkBtnClick();
    EXPECT_FALSE(h.link.Connected());
    EXPECT_FALSE(h.link.readerRunning());
    EXPECT_FALSE(h.link.TransferBusy());
    ASSERT_TRUE(h.waitUntilReleased());
    EXPECT_EQ(h.window.log.size(), logLines);
    EXPECT_EQ(h.box.reportsReceived(), last);
  }
}

// A disconnect in the middle of an exchange: no reply can come any more, so what was owed goes
// with the connection and nothing times out, while disconnected or after the next connect.
TEST(ConnectionTest, ADisconnectCancelsTheTimeOutOfTheExchangeItInterrupts) {
  const struct {
    const char* name;
    std::function<void(link::DeviceLink&)> start;
  } cases[] = {
      {"warp-table transfer", [](auto& l) { l.SendTable(); }},
      {"busy command", [](auto& l) { l.SetEdgeBlend(1, 200); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LinkHarness h;
    h.connect();
    h.box.faults().stopAnswering();
    c.start(h.link);
    ASSERT_TRUE(h.link.TransferBusy());

    h.link.LinkBtnClick();
    EXPECT_FALSE(h.link.TransferBusy());
    h.clock.advance(20s);
    h.link.checkExchangeTimeouts();

    // The next connection opens the box afresh and waits for its own exchanges as usual.
    h.box.faults().stopAnswering(false);
    h.link.LinkBtnClick();
    ASSERT_TRUE(h.pumpUntil([&] { return h.window.setupReports.size() == 2; }));
    ASSERT_TRUE(h.settle());
    h.clock.advance(20s);
    h.link.checkExchangeTimeouts();

    h.link.SetColorGain(0, 10);
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(h.window.timeouts.empty());
    for (const std::string& line : h.window.log) {
      EXPECT_EQ(line.rfind("Timeout:", 0), std::string::npos) << line;
    }
  }
}

TEST(ConnectionTest, ADeviceChangeHandledInsideADispatchDoesNotWaitForItself) {
  LinkHarness h;
  h.connect();
  h.link.setCurrentChannel(0);
  // As if a window hook ran a nested event loop that handled a device-change notice.
  h.window.onInputResolution = [&] {
    h.link.HidCtlDeviceChange(link::HidDeviceChange::of(link::kBoxVendorId, link::kBoxProductId));
  };
  h.box.sendResolutionNotice(link::ReplyCode::InputResolutionChanged, 0);
  ASSERT_TRUE(h.pumpUntil([&] { return !h.window.inputNotices.empty(); }));
  EXPECT_FALSE(h.link.Connected());
  EXPECT_FALSE(h.link.readerRunning());
  ASSERT_TRUE(h.waitUntilReleased());
  h.window.onInputResolution = nullptr;
  h.link.LinkBtnClick();
  EXPECT_TRUE(h.link.Connected());
}

TEST(ConnectionTest, ReconnectAfterADisconnectStartsAFreshReader) {
  LinkHarness h;
  h.connect();
  h.link.LinkBtnClick();
  h.link.LinkBtnClick();  // made once the last connection has let the box go
  ASSERT_TRUE(h.pumpUntil([&] { return h.window.setupReports.size() == 2; }));
  EXPECT_TRUE(h.link.Connected());
  // The first caption comes from the start-up device-change notice.
  EXPECT_EQ(h.window.captions,
            (std::vector<int>{kTextConnect, kTextDisConnect, kTextConnect, kTextDisConnect}));
}

TEST(ConnectionTest, OnlyTheBoxsOwnArrivalOrRemovalAffectsTheConnection) {
  LinkHarness h;
  h.connect();
  const std::size_t captions = h.window.captions.size();
  // A presenter arriving and leaving, named or not: the box stays connected, nothing is reset.
  for (const link::HidDeviceChange& other :
       {link::HidDeviceChange::of(0x046D, 0xC52B), link::HidDeviceChange::unknown(),
        link::HidDeviceChange::of(link::kBoxVendorId, 0x0001)}) {
    h.box.announceDeviceChange(other);
    h.link.uiQueue().drain();
    EXPECT_TRUE(h.link.Connected());
  }
  EXPECT_TRUE(h.link.readerRunning());
  EXPECT_EQ(h.window.captions.size(), captions);
  EXPECT_TRUE(h.window.linkButtonEnabled);

  // The box's own removal still ends the connection.
  h.box.unplug();
  ASSERT_TRUE(h.pumpUntil([&] { return !h.window.linkButtonEnabled; }));
  EXPECT_FALSE(h.link.Connected());
}

TEST(ConnectionTest, TheBoxsOwnChangeEndsTheConnectionAndReEnumerates) {
  LinkHarness h;
  h.connect();
  h.link.HidCtlDeviceChange(link::HidDeviceChange::of(link::kBoxVendorId, link::kBoxProductId));
  EXPECT_FALSE(h.link.Connected());
  EXPECT_FALSE(h.link.readerRunning());
  EXPECT_EQ(h.window.beforeDisconnectCalls, 0);  // the box may be gone: no BackToNormal
  EXPECT_TRUE(h.window.linkButtonEnabled);       // the box is still there

  h.box.unplug();
  ASSERT_TRUE(h.pumpUntil([&] { return !h.window.linkButtonEnabled; }));
  h.box.plug();
  ASSERT_TRUE(h.pumpUntil([&] { return h.window.linkButtonEnabled; }));
}

TEST(ConnectionTest, ConnectWithoutABoxStaysUnconnected) {
  LinkHarness h;
  h.link.uiQueue().drain();
  h.box.unplug();  // between the enumeration and the click
  h.link.LinkBtnClick();
  EXPECT_FALSE(h.link.Connected());
  EXPECT_FALSE(h.link.readerRunning());
  EXPECT_EQ(h.window.captions.back(), kTextConnect);
  EXPECT_EQ(h.window.log.back(), "No box to connect");
}

TEST(ConnectionTest, WritesTheBoxsReportLengthButNeverPastTheBuffer) {
  const struct {
    std::size_t claimed;
    std::size_t written;
    const char* logLine;
  } cases[] = {{65, 65, "Dev->Caps.OutputReportByteLength:0041"},
               {1024, 513, "Dev->Caps.OutputReportByteLength:0400"}};
  for (const auto& c : cases) {
    box::BoxConfig config = box::BoxConfig::fourChannelPreset();
    config.reportLength = c.claimed;
    LinkHarness h(config);
    h.connect();
    EXPECT_EQ(h.window.log[1], c.logLine);
    EXPECT_EQ(h.sent()[0].length, c.written);
    EXPECT_EQ(h.window.log[2], "Ver :517");  // replies of that length are dispatched
  }
}

}  // namespace
}  // namespace korvel2::test
