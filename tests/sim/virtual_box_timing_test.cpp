// The virtual box's pace on virtual time: how long a write takes, when each reply becomes
// readable, replies in order behind a late one, reads that wait forever, and a box that stops
// while a reply is far off.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "box/table_chunks.h"
#include "link/clock.h"
#include "sim/virtual_box.h"

namespace korvel2::sim {
namespace {

using box::BoxConfig;
using link::CommandWord;
using link::ReadResult;
using link::Report;
using namespace std::chrono_literals;

Report command(CommandWord word) {
  Report report{};
  box::writeCommandWord(report, word);
  return report;
}

struct BoxOnVirtualTime {
  explicit BoxOnVirtualTime(VirtualBoxTiming timing)
      : box(clock, BoxConfig::fourChannelPreset(), timing),
        device(box.checkOut(link::kBoxVendorId, link::kBoxProductId)) {}

  link::Clock::Duration sinceStart() const { return clock.now().time_since_epoch(); }

  // The next reply's code, or 0 when the read returned without one.
  std::uint32_t readCode(std::chrono::milliseconds timeout) {
    Report reply{};
    const ReadResult result = device->read(reply, timeout);
    return result.status == ReadResult::Status::Report ? link::replyCodeOf(reply) : 0;
  }

  link::VirtualClock clock;
  VirtualBox box;
  std::unique_ptr<link::HidDevice> device;
};

// Two reports written back to back at time 0, then read: when each write ends and when each
// reply is in the reader's hands, on the box's own clock.
TEST(VirtualBoxTimingTest, RepliesComeInOrderAtTheTimingsPace) {
  struct Case {
    const char* name;
    VirtualBoxTiming timing;
    std::chrono::milliseconds firstWriteEnds, firstReply, secondReply;
  };
  const Case cases[] = {
      {"instant", VirtualBoxTiming::instant(), 0ms, 0ms, 0ms},
      // 9 ms per report on the wire each way; the second reply waits for the first's 9 ms.
      {"usb", VirtualBoxTiming::usb(), 9ms, 18ms, 27ms},
      {"fixed 40 ms", VirtualBoxTiming::fixedDelay(40ms), 0ms, 40ms, 40ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxOnVirtualTime t(c.timing);
    ASSERT_TRUE(t.device->write(command(CommandWord::GetVersion)));
    EXPECT_EQ(t.sinceStart(), c.firstWriteEnds);
    ASSERT_TRUE(t.device->write(command(CommandWord::GetInformation)));
    EXPECT_EQ(t.readCode(link::kWaitForever), 0x0001u);
    EXPECT_EQ(t.sinceStart(), c.firstReply);
    EXPECT_EQ(t.readCode(link::kWaitForever), 0x0002u);
    EXPECT_EQ(t.sinceStart(), c.secondReply);
  }
}

TEST(VirtualBoxTimingTest, UsbReplyIsReadable18MsAfterItsReportBegan) {
  BoxOnVirtualTime t(VirtualBoxTiming::usb());
  t.clock.advance(5ms);
  ASSERT_TRUE(t.device->write(command(CommandWord::GetVersion)));
  EXPECT_EQ(t.readCode(0ms), 0x0001u) << "a read moves virtual time for a reply on its way";
  EXPECT_EQ(t.sinceStart(), 5ms + 18ms);
  // A reply sent long after the previous one does not wait for it.
  t.clock.advance(100ms);
  ASSERT_TRUE(t.device->write(command(CommandWord::GetVersion)));
  EXPECT_EQ(t.readCode(10s), 0x0001u);
  EXPECT_EQ(t.sinceStart(), 123ms + 18ms);
}

TEST(VirtualBoxTimingTest, ALateReplyHoldsBackTheOnesAfterIt) {
  for (const VirtualBoxTiming timing : {VirtualBoxTiming::instant(), VirtualBoxTiming::usb()}) {
    SCOPED_TRACE(timing == VirtualBoxTiming::usb() ? "usb" : "instant");
    BoxOnVirtualTime t(timing);
    const link::Clock::Duration wire =
        timing == VirtualBoxTiming::usb() ? link::Clock::Duration(9ms) : link::Clock::Duration(0);
    t.box.faults().delayReplyTo(1, 100ms);
    ASSERT_TRUE(t.device->write(command(CommandWord::GetVersion)));
    ASSERT_TRUE(t.device->write(command(CommandWord::GetInformation)));
    EXPECT_EQ(t.readCode(20ms), 0u) << "fault lateness passes only when the clock is moved";
    t.clock.advance(100ms);  // the first reply is ready now (9 ms after its write with usb)
    EXPECT_EQ(t.readCode(10s), 0x0001u);
    EXPECT_EQ(t.sinceStart(), 100ms + 2 * wire);
    EXPECT_EQ(t.readCode(10s), 0x0002u);
    EXPECT_EQ(t.sinceStart(), 100ms + 3 * wire);
  }
}

TEST(VirtualBoxTimingTest, AReadWaitingForeverEndsOnACancelAnUnplugOrAReply) {
  BoxOnVirtualTime t(VirtualBoxTiming::instant());
  const auto readOnAThread = [&t](ReadResult::Status& status) {
    return std::jthread([&t, &status] {
      Report reply{};
      status = t.device->read(reply, link::kWaitForever).status;
    });
  };
  ReadResult::Status status{};
  {
    std::jthread reader = readOnAThread(status);
    t.device->cancelRead();
  }
  EXPECT_EQ(status, ReadResult::Status::TimedOut);

  t.box.faults().answerLate(50ms);
  ASSERT_TRUE(t.device->write(command(CommandWord::GetVersion)));
  {
    std::jthread reader = readOnAThread(status);
    t.clock.advance(50ms);
  }
  EXPECT_EQ(status, ReadResult::Status::Report);

  {
    std::jthread reader = readOnAThread(status);
    t.box.unplug();
  }
  EXPECT_EQ(status, ReadResult::Status::Failed);
}

// On real time a reply ten minutes off must neither leave a stale wait in the way of the next
// reply after a flush (the read below would wait for it) nor keep the box from being destroyed.
TEST(VirtualBoxTimingTest, FarOffRepliesHoldUpNeitherTheNextReplyNorTheBoxsEnd) {
  link::SystemClock clock;
  VirtualBox box(clock, BoxConfig::fourChannelPreset(), VirtualBoxTiming::fixedDelay(1ms));
  auto device = box.checkOut(link::kBoxVendorId, link::kBoxProductId);
  box.faults().delayReplyTo(1, std::chrono::minutes(10));
  ASSERT_TRUE(device->write(command(CommandWord::GetVersion)));
  // Lets the box's delivery thread start its wait for that reply (the wait a flush must end);
  // a slow machine only makes the test miss the fault, never fail without one.
  std::this_thread::sleep_for(50ms);
  device->flush();
  ASSERT_TRUE(device->write(command(CommandWord::GetInformation)));
  Report reply{};
  ASSERT_EQ(device->read(reply, link::kWaitForever).status, ReadResult::Status::Report);
  EXPECT_EQ(link::replyCodeOf(reply), 0x0002u);

  box.faults().delayReplyTo(3, std::chrono::minutes(10));
  ASSERT_TRUE(device->write(command(CommandWord::GetVersion)));
  // Leaving the scope destroys the box while that reply is on its way.
}

}  // namespace
}  // namespace korvel2::sim
