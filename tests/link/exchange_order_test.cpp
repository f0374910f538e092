// One exchange at a time: what the box sees on the wire when replies come late, when the user acts
// during a transfer, and when a reply comes after its time-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

#include "link_harness.h"

namespace korvel2::test {
namespace {

using namespace std::chrono_literals;

// Every report in wire order: '>' written (just before the write), '<' received.
class WireLog final : public link::ReportObserver {
 public:
  struct Event {
    char direction;
    std::uint32_t word;
  };
  void reportWritten(const link::Report& report) override { add('>', report); }
  void reportReceived(const link::Report& report) override { add('<', report); }
  std::vector<Event> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  void add(char direction, const link::Report& report) {
    std::lock_guard lock(mutex_);
    events_.push_back({direction, link::replyCodeOf(report)});
  }
  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

// Commands the box answers: each must have its answer before the next command is written.
bool answered(std::uint32_t word) {
  return word == 0x0001 || word == 0x0002 || word == 0x0401 || (word >= 0x1001 && word <= 0x1005) ||
         word == 0x2001 || word == 0x2002 || word == 0x3001;
}

// The first place where a command was written while an answered one before it was still owed.
// The version request that resynchronises the link after a time-out is the one report that goes
// out while a reply is owed: it gives that reply up.
std::ptrdiff_t firstOverlap(const std::vector<WireLog::Event>& events) {
  bool owed = false;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].direction == '<') {
      owed = false;
      continue;
    }
    if (owed && events[i].word != 0x0001) {
      return static_cast<std::ptrdiff_t>(i);
    }
    owed = answered(events[i].word);
  }
  return -1;
}

link::WarpTable tableOf(std::int16_t value) {
  link::WarpTable table;
  table.fill(value);
  return table;
}

class ExchangeOrderTest : public testing::Test {
 protected:
  ExchangeOrderTest()
      : h(box::BoxConfig::fourChannelPreset(),
          [this](link::Clock&) { return std::vector<link::ReportObserver*>{&wire}; }) {}
  void SetUp() override { h.connect(); }

  // The X table the box applied last on `channel` (empty before any).
  std::optional<link::WarpTable> appliedX(int channel) {
    std::optional<link::WarpTable> table;
    h.box.inspect([&](const box::BoxProtocol& box) { table = box.channel(channel).appliedX; });
    return table;
  }

  WireLog wire;
  LinkHarness h;
};

TEST_F(ExchangeOrderTest, ALateSaveAcknowledgementHoldsBackTheNextTransfer) {
  // The "WPM" that ends a Save to Box is the 14th report from here; its answer comes 1.5 s late.
  const std::size_t start = h.box.reportsReceived();
  h.box.faults().delayReplyTo(start + 14, 1500ms);
  h.link.StartSaveToBox(0);
  h.xTable = tableOf(111);
  h.link.SendTable();
  h.xTable = tableOf(222);
  h.link.SendTable();  // latest wins: the transfer still waiting takes these tables
  ASSERT_TRUE(h.pumpUntil([&] { return h.box.reportsReceived() == start + 14; }));
  EXPECT_TRUE(h.link.TransferBusy());
  h.clock.advance(1500ms);
  ASSERT_TRUE(h.settle());

  EXPECT_EQ(firstOverlap(wire.events()), -1);
  const auto sent = h.box.received();
  const auto applies = std::count_if(sent.begin(), sent.end(), [](const sim::ReceivedReport& r) {
    return r.commandWord() == 0x1003;
  });
  EXPECT_EQ(applies, 1) << "one transfer after the save, with the newest tables";
  EXPECT_EQ(appliedX(0), tableOf(222));
  EXPECT_TRUE(h.window.timeouts.empty());
}

TEST_F(ExchangeOrderTest, AReplyAfterItsTimeoutIsDiscardedAndTheLinkResynchronises) {
  const std::size_t start = h.box.reportsReceived();
  h.box.faults().delayReplyTo(start + 50, 3s);  // an X chunk, answered after its time-out
  h.xTable = tableOf(7);
  h.link.SendTable();
  ASSERT_TRUE(h.pumpUntil([&] { return h.box.reportsReceived() == start + 50; }));
  h.clock.advance(2s);
  ASSERT_TRUE(h.pumpUntil([&] { return !h.window.timeouts.empty(); }));
  EXPECT_EQ(h.window.timeouts.size(), 1u);

  // The version request goes out at once; the late acknowledgement comes before its answer and
  // changes nothing.
  h.clock.advance(1s);
  ASSERT_TRUE(h.settle());
  auto sent = h.box.received();
  EXPECT_EQ(sent.back().commandWord(), 0x0001u);
  EXPECT_EQ(h.box.reportsReceived(), start + 51) << "no unrequested chunk after the late reply";

  // The next transfer arrives whole.
  h.xTable = tableOf(9);
  h.link.SendTable();
  ASSERT_TRUE(h.settle());
  EXPECT_EQ(appliedX(0), tableOf(9));
  EXPECT_EQ(h.window.timeouts.size(), 1u);
  EXPECT_EQ(firstOverlap(wire.events()), -1);
}

TEST_F(ExchangeOrderTest, CommandsAskedForDuringATransferWaitTheirTurnInOrder) {
  h.box.clearReceived();
  h.link.SendTable();
  h.link.SetColorGain(0, 40);
  h.link.DrawCursor(16, 32);
  h.link.StartSaveToBox(2);
  h.link.SendTable();  // a save lies between: this transfer is a new one, after the save
  ASSERT_TRUE(h.settle());

  EXPECT_EQ(firstOverlap(wire.events()), -1);
  std::vector<std::uint32_t> firsts;
  for (const sim::ReceivedReport& report : h.box.received()) {
    const std::uint32_t word = report.commandWord();
    if (word != 0x1002 && word != 0x1004 && word != 0x1005 &&
        (firsts.empty() || firsts.back() != word)) {
      firsts.push_back(word);
    }
  }
  EXPECT_EQ(firsts, (std::vector<std::uint32_t>{0x1001, 0x1003, 0x3001, 0x2001, 0x0401, 0x3001,
                                                0x1001, 0x1003}));
}

TEST_F(ExchangeOrderTest, ManyMovesDuringATransferSendTwoTransfersAtMost) {
  h.xTable = tableOf(1);
  h.link.SendTable();
  for (std::int16_t value = 2; value <= 10; ++value) {
    h.xTable = tableOf(value);
    h.link.SendTable();
  }
  ASSERT_TRUE(h.settle());
  const auto sent = h.box.received();
  EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                          [](const sim::ReceivedReport& r) { return r.commandWord() == 0x1003; }),
            2);
  EXPECT_EQ(appliedX(0), tableOf(10));
}

TEST_F(ExchangeOrderTest, DisconnectDropsWhatWaitsAndRunsItsCallbacks) {
  h.box.faults().stopAnswering();
  h.link.SendTable();
  bool called = false;
  bool connectedWhenCalled = true;
  h.link.whenDone([&] {
    called = true;
    connectedWhenCalled = h.link.Connected();
  });
  h.link.LinkBtnClick();
  EXPECT_TRUE(called);
  EXPECT_FALSE(connectedWhenCalled);
  EXPECT_FALSE(h.link.TransferBusy());
}

}  // namespace
}  // namespace korvel2::test
