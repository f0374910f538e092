// A box that drops, delays or stops answering, or leaves, and input that is plain garbage.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "link_harness.h"

namespace korvel2::test {
namespace {

using namespace std::chrono_literals;

class FaultTest : public testing::Test {
 protected:
  void SetUp() override { h.connect(); }

  // Sends a resolution notice and waits for it, so every reply read before it has been dispatched.
  void flushReplies() {
    const std::size_t seen = h.window.inputNotices.size();
    h.box.sendResolutionNotice(link::ReplyCode::InputResolutionChanged, h.link.CurrentChannel());
    ASSERT_TRUE(h.pumpUntil([&] { return h.window.inputNotices.size() == seen + 1; }));
  }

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
  EXPECT_TRUE(h.link.TransferBusy());
  h.clock.advance(1ms);
  h.link.checkExchangeTimeouts();
  EXPECT_FALSE(h.link.TransferBusy());
  EXPECT_EQ(h.window.log.back(), "Timeout: XTable chunk 27");
  EXPECT_EQ(h.window.timeouts, (std::vector<std::string>{"XTable chunk 27"}));

  h.clock.advance(10s);
  h.link.checkExchangeTimeouts();  // said once only
  EXPECT_EQ(h.window.timeouts.size(), 1u);
  EXPECT_EQ(h.box.reportsReceived(), start + 10);
}

TEST_F(FaultTest, ALateReplyAfterTheTimeoutDoesNotResumeTheTransfer) {
  h.box.faults().answerLate(3s);
  const std::size_t start = h.box.reportsReceived();
  h.link.SendTable();
  h.clock.advance(2s);
  h.link.checkExchangeTimeouts();
  ASSERT_FALSE(h.link.TransferBusy());

  h.clock.advance(1s);  // the box finally acknowledges chunk 0
  flushReplies();
  EXPECT_EQ(h.box.reportsReceived(), start + 1);
  EXPECT_EQ(h.link.ChunkIndex(), 0);

  // A new transfer is acknowledged normally again.
  h.box.faults().answerLate(0s);
  h.link.SendTable();
  ASSERT_TRUE(h.pumpUntil([&] { return !h.link.TransferBusy(); }));
  EXPECT_EQ(h.window.log.back(), "Write Done!");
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

TEST_F(FaultTest, BusyParameterCommandTimesOutAndClearsTransferBusy) {
  h.box.faults().stopAnswering();
  h.link.SetColorGain(1, 40);
  EXPECT_TRUE(h.link.TransferBusy());
  h.clock.advance(2s);
  h.link.checkExchangeTimeouts();
  EXPECT_FALSE(h.link.TransferBusy());
  EXPECT_EQ(h.window.log.back(), "Timeout: ParameterCommand EGG");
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
  h.link.GetVersion();  // before the change notice is handled: the write fails
  EXPECT_EQ(h.window.log.back(), "Write failed: command 0x0001");

  ASSERT_TRUE(h.pumpUntil([&] { return !h.link.Connected(); }));
  EXPECT_FALSE(h.link.readerRunning());
  EXPECT_FALSE(h.window.linkButtonEnabled);
  EXPECT_EQ(h.window.beforeDisconnectCalls, 0);

  // The chunk in flight can no longer be answered, and its deadline went with the connection:
  // no time-out is reported, and TransferBusy stays as it was until an acknowledged command of
  // a new connection.
  h.clock.advance(2s);
  h.link.checkExchangeTimeouts();
  EXPECT_TRUE(h.link.TransferBusy());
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
    ASSERT_LE(pairs.size(), link::kMaxRegisterPairs);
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
