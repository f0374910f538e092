// Connecting and disconnecting through the real reader thread and hand-over.
#include <gtest/gtest.h>

#include <chrono>

#include "link_harness.h"

namespace korvel2::test {
namespace {

using namespace std::chrono_literals;

TEST(ConnectionTest, ConnectLogsTheBoxAndDispatchesVersionThenInformation) {
  sim::VirtualBoxConfig config = sim::VirtualBoxConfig::fourChannelPreset();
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
  h.link.SetEdgeBlend(0, 100);
  h.box.faults().stopAnswering();  // TransferBusy stays set across the disconnect
  h.link.readBank(0);
  const std::size_t before = h.box.reportsReceived();

  h.link.LinkBtnClick();
  EXPECT_FALSE(h.link.Connected());
  EXPECT_FALSE(h.link.readerRunning());
  EXPECT_EQ(h.window.captions.back(), kTextConnect);
  EXPECT_EQ(h.window.beforeDisconnectCalls, 1);
  EXPECT_EQ(h.box.reportsReceived(), before + 2);  // BackToNormal for CH 1 and CH 2
  EXPECT_EQ(h.window.disconnectResets, 2);
  EXPECT_FALSE(h.link.RegisterReplyPending());
  EXPECT_FALSE(h.link.SecondHalfPending());
  EXPECT_TRUE(h.link.TransferBusy());  // a disconnect leaves it as it was

  h.link.SendTable();
  h.link.SetColorGain(0, 10);
  h.link.GetVersion();
  h.link.uiQueue().drain();
  EXPECT_EQ(h.box.reportsReceived(), before + 2);
}

TEST(ConnectionTest, DisconnectWithAPendingHandOverNeverDispatchesIt) {
  LinkHarness h;
  h.connect();
  h.link.setCurrentChannel(0);
  h.box.sendResolutionNotice(link::ReplyCode::InputResolutionChanged, 0);
  // The reader hands the notice over and blocks until the UI thread runs it; we do not.
  const auto giveUp = std::chrono::steady_clock::now() + 30s;
  while (h.link.uiQueue().waitingCount() == 0 && std::chrono::steady_clock::now() < giveUp) {
    h.link.uiQueue().waitForTask(5ms);
  }
  ASSERT_EQ(h.link.uiQueue().waitingCount(), 1u);

  h.link.LinkBtnClick();
  EXPECT_FALSE(h.link.readerRunning());
  h.link.uiQueue().drain();
  EXPECT_TRUE(h.window.inputNotices.empty());
  EXPECT_EQ(h.link.InputResolution()[0], (link::Resolution{1920, 1080}));  // from the info reply
}

TEST(ConnectionTest, ADeviceChangeHandledInsideADispatchDoesNotWaitForItself) {
  LinkHarness h;
  h.connect();
  h.link.setCurrentChannel(0);
  // As if a window hook ran a nested event loop that handled a device-change notice.
  h.window.onInputResolution = [&] { h.link.HidCtlDeviceChange(); };
  h.box.sendResolutionNotice(link::ReplyCode::InputResolutionChanged, 0);
  ASSERT_TRUE(h.pumpUntil([&] { return !h.window.inputNotices.empty(); }));
  EXPECT_FALSE(h.link.Connected());
  ASSERT_TRUE(h.pumpUntil([&] { return !h.link.readerRunning(); }));
  h.window.onInputResolution = nullptr;
  h.link.LinkBtnClick();  // the box was released and can be checked out again
  EXPECT_TRUE(h.link.Connected());
}

TEST(ConnectionTest, ReconnectAfterADisconnectStartsAFreshReader) {
  LinkHarness h;
  h.connect();
  h.link.LinkBtnClick();
  h.link.LinkBtnClick();
  EXPECT_TRUE(h.link.Connected());
  ASSERT_TRUE(h.pumpUntil([&] { return h.window.setupReports.size() == 2; }));
  // The first caption comes from the start-up device-change notice.
  EXPECT_EQ(h.window.captions, (std::vector<int>{kTextConnect, kTextDisConnect,
                                                 kTextConnect, kTextDisConnect}));
}

TEST(ConnectionTest, AnyDeviceChangeEndsTheConnectionAndReEnumerates) {
  LinkHarness h;
  h.connect();
  h.link.HidCtlDeviceChange();  // e.g. a keyboard was plugged in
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
    sim::VirtualBoxConfig config = sim::VirtualBoxConfig::fourChannelPreset();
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
