// A box that drops, delays or stops answering, or leaves, and input that is plain garbage.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "link_harness.h"

namespace korvel2::test {
namespace {

using namespace std::chrono_literals;

// Counts the reports the writer has begun to write (writer thread).
class WriteCounter final : public link::ReportObserver {
 public:
  void reportWritten(const link::Report&) override { ++count; }
  void reportReceived(const link::Report&) override {}
  std::atomic<int> count{0};
};

class FaultTest : public testing::Test {
 protected:
  FaultTest()
      : h(box::BoxConfig::fourChannelPreset(),
          [this](link::Clock&) { return std::vector<link::ReportObserver*>{&writes}; }) {}
  void SetUp() override { h.connect(); }

  // Sends a resolution notice and waits for it, so every reply read before it has been dispatched.
  void flushReplies() {
    const std::size_t seen = h.window.inputNotices.size();
    h.box.sendResolutionNotice(link::ReplyCode::InputResolutionChanged, h.link.CurrentChannel());
    ASSERT_TRUE(h.pumpUntil([&] { return h.window.inputNotices.size() == seen + 1; }));
  }

  WriteCounter writes;
  LinkHarness h;
};

TEST_F(FaultTest, ADroppedAcknowledgementEndsTheTransferAfterItsTimeout) {
  const std::size_t start = h.box.reportsReceived();
  h.box.faults().dropReplyTo(start + 10);  // the chunk at row 27
  h.link.SendTable();
  ASSERT_TRUE(h.pumpUntil([&] { return h.box.reportsReceived() == start + 10; }));
  flushReplies();

  h.clock.advance(1999ms);
  h.link.checkExchangeTimeouts();
  EXPECT_TRUE(h.window.timeouts.empty());
  h.clock.advance(1ms);
  h.link.checkExchangeTimeouts();
  EXPECT_EQ(h.window.log.back(), "Timeout: XTable chunk 27");
  EXPECT_EQ(h.window.timeouts, (std::vector<std::string>{"XTable chunk 27"}));
  // The version request resynchronises the link; the transfer does not go on.
  ASSERT_TRUE(h.settle());
  EXPECT_EQ(h.window.log.back(), "Resynchronised: Ver :517");

  h.clock.advance(10s);
  h.link.checkExchangeTimeouts();  // said once only
  EXPECT_EQ(h.window.timeouts.size(), 1u);
  EXPECT_EQ(h.box.reportsReceived(), start + 11);
  EXPECT_EQ(h.box.received().back().commandWord(), 0x0001u);
}

TEST_F(FaultTest, ALateReplyAfterTheTimeoutDoesNotResumeTheTransfer) {
  const std::size_t start = h.box.reportsReceived();
  // Chunk 0 is acknowledged after its time-out, while the link resynchronises; the version
  // request's answer comes after it, as a box answering in order sends them.
  h.box.faults().delayReplyTo(start + 1, 3s);
  h.box.faults().delayReplyTo(start + 2, 1500ms);
  h.link.SendTable();
  ASSERT_TRUE(h.pumpUntil([&] { return h.box.reportsReceived() == start + 1; }));
  h.clock.advance(2s);
  h.link.checkExchangeTimeouts();
  ASSERT_EQ(h.window.timeouts.size(), 1u);
  ASSERT_TRUE(h.pumpUntil([&] { return h.box.reportsReceived() == start + 2; }));

  h.clock.advance(1s);  // the box finally acknowledges chunk 0
  ASSERT_TRUE(h.pumpUntil(
      [&] { return h.window.log.back() == "Reply 0x1001 ignored: nothing waits for it"; }));
  EXPECT_EQ(h.link.ChunkIndex(), 0);
  EXPECT_TRUE(h.link.TransferBusy());  // still resynchronising
  h.clock.advance(500ms);
  ASSERT_TRUE(h.settle());
  EXPECT_EQ(h.window.log.back(), "Resynchronised: Ver :517");
  EXPECT_EQ(h.box.reportsReceived(), start + 2);
  EXPECT_EQ(h.link.ChunkIndex(), 0);

  // A new transfer is acknowledged normally again.
  h.link.SendTable();
  ASSERT_TRUE(h.settle());
  EXPECT_EQ(h.window.log.back(), "Write Done!");
  EXPECT_EQ(h.window.timeouts.size(), 1u);
}

TEST_F(FaultTest, TheSaveIntoASlotHasTenSeconds) {
  // The box takes every chunk of a Save to Box but never confirms the save into the slot.
  const std::size_t start = h.box.reportsReceived();
  h.box.faults().dropReplyTo(start + 13);
  h.link.StartSaveToBox(4);
  ASSERT_TRUE(h.pumpUntil([&] { return h.box.reportsReceived() == start + 13; }));
  h.clock.advance(9s);
  h.link.checkExchangeTimeouts();
  EXPECT_TRUE(h.window.timeouts.empty());
  h.clock.advance(1s);
  h.link.checkExchangeTimeouts();
  EXPECT_EQ(h.window.timeouts, (std::vector<std::string>{"Save to Box slot 5"}));
}

// A box that answers nothing at all: the window hears of it once, the link asks three times
// for the version, then gives up and is free again.
TEST_F(FaultTest, ASilentBoxIsReportedOnceAndTheLinkGoesOnWithoutIt) {
  const std::size_t start = h.box.reportsReceived();
  h.box.faults().stopAnswering();
  h.link.SetColorGain(1, 40);
  EXPECT_TRUE(h.link.TransferBusy());
  h.clock.advance(2s);
  h.link.checkExchangeTimeouts();
  EXPECT_EQ(h.window.log.back(), "Timeout: ParameterCommand EGG");
  for (int request = 1; request <= link::DeviceLink::kResyncAttempts; ++request) {
    EXPECT_TRUE(h.link.TransferBusy()) << request;
    h.clock.advance(2s);
    h.link.checkExchangeTimeouts();
  }
  EXPECT_FALSE(h.link.TransferBusy());
  EXPECT_EQ(h.window.log.back(), "The box does not answer: going on without it");
  EXPECT_EQ(h.window.timeouts, (std::vector<std::string>{"ParameterCommand EGG"}));
  ASSERT_TRUE(h.settle());
  const auto sent = h.box.received();
  EXPECT_EQ(h.box.reportsReceived(), start + 4);
  for (std::size_t i = sent.size() - 3; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].commandWord(), 0x0001u);
  }
}

TEST_F(FaultTest, UnplugMidTransferTakesTheDeviceChangePath) {
  const std::size_t start = h.box.reportsReceived();
  // The box keeps the transfer in flight at its 20th chunk however fast the reader hands the
  // earlier replies over, so the unplug always falls in the middle of the transfer.
  h.box.faults().dropReplyTo(start + 20);
  h.link.SendTable();
  ASSERT_TRUE(h.pumpUntil([&] { return h.box.reportsReceived() >= start + 20; }));
  ASSERT_TRUE(h.link.TransferBusy());

  h.box.unplug();
  // An acknowledgement read just before the cable went: the next chunk goes to a box that is
  // gone. Its write has begun before the change notice is handled, and fails.
  const int written = writes.count;
  link::Report acknowledgement{};
  link::putU32(acknowledgement, link::offset::kWord, 0x1001);
  h.link.deliverReport(acknowledgement);
  const auto giveUp = std::chrono::steady_clock::now() + 30s;
  while (writes.count == written && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(h.pumpUntil([&] { return h.window.log.back() == "Write failed: command 0x1001"; }));
  EXPECT_FALSE(h.link.Connected());
  EXPECT_FALSE(h.link.readerRunning());
  EXPECT_FALSE(h.window.linkButtonEnabled);
  EXPECT_EQ(h.window.beforeDisconnectCalls, 0);

  // The chunk in flight can no longer be answered: it went with the connection, and no
  // time-out is reported.
  EXPECT_FALSE(h.link.TransferBusy());
  h.clock.advance(2s);
  h.link.checkExchangeTimeouts();
  EXPECT_TRUE(h.window.timeouts.empty());
}

TEST_F(FaultTest, RandomReportsNeverUpsetTheDispatcher) {
  h.box.faults().stopAnswering();  // replies to what the garbage triggers would only pile up
  std::mt19937 random(2024);
  const std::uint32_t codes[] = {0x0001, 0x0002, 0x0004, 0x0005, 0x0401, 0x1001, 0x1002,
                                 0x1003, 0x1004, 0x1005, 0x2001, 0x2002, 0x3001};
  for (int i = 0; i < 4000; ++i) {
    link::Report report;
    for (auto& byte : report) {
      byte = static_cast<std::uint8_t>(random());
    }
    if (random() % 8 != 0) {
      link::putU32(report, 5, codes[random() % std::size(codes)]);
    }
    switch (random() % 50) {
      case 0:
        h.link.readBank(static_cast<std::uint8_t>(random()));
        break;
      case 1:
        h.link.SendTable();
        break;
      case 2:
        h.link.StartSaveToBox(static_cast<int>(random() % 10));
        break;
      default:
        break;
    }
    h.link.deliverReport(report);
    ASSERT_EQ(link::getU32(h.link.InputReport(), 5), 0u);
    ASSERT_GE(h.link.ChunkIndex(), 0);
  }
  for (const auto& pairs : h.window.registerReplies) {
    ASSERT_LE(pairs.size(), box::kMaxRegisterPairs);
  }
  // Stray acknowledgements may push ChunkIndex past the end of a table; what matters is that no
  // chunk beyond a table's end is ever sent.
  for (const sim::ReceivedReport& report : h.sent()) {
    const std::uint8_t chunk = report.bytes[link::offset::kChannel];
    switch (report.commandWord()) {
      case 0x1001:
      case 0x1002:
        ASSERT_LT(chunk, link::kWarpTableRows);
        break;
      case 0x1004:
      case 0x1005:
        ASSERT_LT(chunk, link::kUniformityChunks);
        break;
      default:
        break;
    }
  }
}

}  // namespace
}  // namespace korvel2::test
