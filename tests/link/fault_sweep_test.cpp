// Every report of a warp-table transfer and of a Save to Box, each in turn losing its reply,
// answered after its time-out, or cut off by an unplugged cable: the link always ends the
// exchange (by its time-out and a resynchronisation while connected, at once on an unplug), a
// late reply changes nothing, and the next exchange of the same kind goes through whole; with a
// box that answers at once and with one at the USB box's pace.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "link_harness.h"

namespace korvel2::test {
namespace {

using namespace std::chrono_literals;

enum class Exchange { WarpTables, SaveToBox };
enum class Fault { DroppedReply, LateReply, Unplugged };

struct SweepCase {
  Exchange exchange;
  int report;  // 1 = the exchange's first report
  Fault fault;
  bool usbTiming;  // the box answers at the USB box's pace, 9 ms per report each way
};

std::string caseName(const ::testing::TestParamInfo<SweepCase>& info) {
  const SweepCase& c = info.param;
  const char* exchange = c.exchange == Exchange::WarpTables ? "WarpTables" : "SaveToBox";
  const char* fault = c.fault == Fault::DroppedReply ? "Dropped"
                      : c.fault == Fault::LateReply  ? "Late"
                                                     : "Unplugged";
  return std::string(exchange) + "Report" + std::to_string(c.report) + fault +
         (c.usbTiming ? "AtUsbPace" : "");
}

// 42 X chunks, 42 Y chunks and the apply command; 6 gain chunks, 6 offset chunks, the save
// into the slot and the "WPM" command.
constexpr int kWarpTableReports = 85;
constexpr int kSaveToBoxReports = 14;
constexpr int kSlot = 6;
// Longer than any exchange's time-out (the save into a slot has the longest).
constexpr auto kPastEveryTimeout = link::DeviceLink::kSaveSlotTimeout;
// A late reply arrives this long after its report: after the time-out has ended the exchange,
// while the link resynchronises.
constexpr auto kLateness = kPastEveryTimeout + std::chrono::seconds(1);

std::vector<SweepCase> everyCase() {
  std::vector<SweepCase> cases;
  for (const bool usbTiming : {false, true}) {
    for (const Fault fault : {Fault::DroppedReply, Fault::LateReply, Fault::Unplugged}) {
      for (int report = 1; report <= kWarpTableReports; ++report) {
        cases.push_back({Exchange::WarpTables, report, fault, usbTiming});
      }
      for (int report = 1; report <= kSaveToBoxReports; ++report) {
        cases.push_back({Exchange::SaveToBox, report, fault, usbTiming});
      }
    }
  }
  return cases;
}

class FaultSweep : public ::testing::TestWithParam<SweepCase> {
 protected:
  void SetUp() override {
    // Tables whose every entry differs, so a chunk sent from the wrong rows shows.
    for (std::size_t i = 0; i < h.xTable.size(); ++i) {
      h.xTable[i] = static_cast<std::int16_t>(i);
      h.yTable[i] = static_cast<std::int16_t>(-static_cast<int>(i));
    }
    for (std::size_t ch = 0; ch < 4; ++ch) {
      for (std::size_t i = 0; i < link::kUniformityEntries; ++i) {
        h.gainTables[ch][i] = static_cast<std::int32_t>(1000 * ch + i);
        h.biasTables[ch][i] = -static_cast<std::int32_t>(1000 * ch + i);
      }
    }
    h.uniEnable = {1, 0, 1, 0};
    h.connect();
    h.link.setCurrentChannel(1);
  }

  void startExchange() {
    if (GetParam().exchange == Exchange::WarpTables) {
      h.link.SendTable();
    } else {
      h.link.StartSaveToBox(kSlot);
    }
  }


  void reconnect() {
    ASSERT_TRUE(h.pumpUntil([&] { return !h.link.Connected(); }));
    h.box.plug();
    ASSERT_TRUE(h.pumpUntil([&] { return h.window.linkButtonEnabled; }));
    const std::size_t setups = h.window.setupReports.size();
    h.link.LinkBtnClick();
    ASSERT_TRUE(h.pumpUntil([&] { return h.window.setupReports.size() > setups; }));
    h.link.setCurrentChannel(1);
  }

  // The exchange of the case's kind, run again from its start, reaches the box whole.
  void expectTheNextExchangeGoesThrough() {
    ASSERT_FALSE(h.link.TransferBusy());
    const std::size_t start = h.box.reportsReceived();
    startExchange();
    if (GetParam().exchange == Exchange::WarpTables) {
      ASSERT_TRUE(h.pumpUntil([&] { return !h.link.TransferBusy(); }));
      EXPECT_EQ(h.window.log.back(), "Write Done!");
      EXPECT_EQ(h.box.reportsReceived(), start + kWarpTableReports);
      h.box.inspect([&](const box::BoxProtocol& box) {
        ASSERT_TRUE(box.channel(1).appliedX.has_value());
        EXPECT_EQ(*box.channel(1).appliedX, h.xTable);
        EXPECT_EQ(*box.channel(1).appliedY, h.yTable);
      });
    } else {
      ASSERT_TRUE(h.settle());  // the Save to Box ends with the reply to "WPM"
      EXPECT_EQ(h.box.reportsReceived(), start + kSaveToBoxReports);
      h.box.inspect([&](const box::BoxProtocol& box) {
        const box::MapSlot& slot = box.slot(kSlot);
        ASSERT_TRUE(slot.saved);
        EXPECT_EQ(slot.channel, 1);
        EXPECT_EQ(slot.gain, h.gainTables[1]);
        EXPECT_EQ(slot.bias, h.biasTables[1]);
        EXPECT_EQ(slot.uniformityEnable, 0);
      });
    }
    const std::size_t timeouts = h.window.timeouts.size();
    h.clock.advance(kPastEveryTimeout);
    h.link.checkExchangeTimeouts();
    EXPECT_EQ(h.window.timeouts.size(), timeouts) << "every reply of the exchange came";
  }

  LinkHarness h{
      box::BoxConfig::fourChannelPreset(),
      {},
      GetParam().usbTiming ? sim::VirtualBoxTiming::usb() : sim::VirtualBoxTiming::instant()};
};

TEST_P(FaultSweep, TheLinkRecoversAndTheNextExchangeWorks) {
  const SweepCase& c = GetParam();
  const std::size_t faulty = h.box.reportsReceived() + static_cast<std::size_t>(c.report);
  if (c.fault == Fault::LateReply) {
    h.box.faults().delayReplyTo(faulty, kLateness);
  } else {
    h.box.faults().dropReplyTo(faulty);  // an unplug then comes while the report is unanswered
  }

  startExchange();
  ASSERT_TRUE(h.pumpUntil([&] { return h.box.reportsReceived() >= faulty; }));
  ASSERT_EQ(h.box.reportsReceived(), faulty) << "the exchange waits for the missing reply";
  ASSERT_TRUE(h.link.TransferBusy());

  if (c.fault == Fault::Unplugged) {
    h.box.unplug();
    ASSERT_TRUE(h.pumpUntil([&] { return !h.link.Connected(); }));
    EXPECT_FALSE(h.link.TransferBusy()) << "what was owed went with the connection";
    h.clock.advance(kPastEveryTimeout);
    h.link.checkExchangeTimeouts();
    EXPECT_TRUE(h.window.timeouts.empty()) << "nothing times out without a connection";
    reconnect();
  } else {
    h.clock.advance(kPastEveryTimeout);
    h.link.checkExchangeTimeouts();
    ASSERT_EQ(h.window.timeouts.size(), 1u);
    EXPECT_EQ(h.window.log.back(), "Timeout: " + h.window.timeouts[0]);
    // The link resynchronises: a version request goes out, and a late reply that comes before
    // its answer changes nothing.
    const int chunkIndex = h.link.ChunkIndex();
    if (c.fault == Fault::LateReply) {
      h.clock.advance(kLateness - kPastEveryTimeout);
    }
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.box.reportsReceived(), faulty + 1) << "only the version request was sent";
    EXPECT_EQ(h.box.received().back().commandWord(), 0x0001u);
    EXPECT_EQ(h.link.ChunkIndex(), chunkIndex);
    EXPECT_EQ(h.window.timeouts.size(), 1u) << "one message";
  }
  expectTheNextExchangeGoesThrough();
}

INSTANTIATE_TEST_SUITE_P(EveryReport, FaultSweep, ::testing::ValuesIn(everyCase()), caseName);

}  // namespace
}  // namespace korvel2::test
