// The virtual box's options on the command line, and the box the window gets from them.

#include <gtest/gtest.h>

#include <QStringList>

#include "box/table_chunks.h"
#include "link_services.h"
#include "sim/virtual_box.h"
#include "start_options.h"

namespace korvel2::testing {
namespace {

using namespace std::chrono_literals;

// Puts "korvel2" in front so each case reads as a whole command line, program name first, as the
// program's own callers pass it to parseStartOptions.
StartOptions parse(const QStringList& arguments) {
  return parseStartOptions(QStringList{"korvel2"} + arguments);
}

TEST(StartOptionsTest, VirtualBoxTimingAndFaults) {
  const StartOptions plain = parse({"--virtual-box"});
  EXPECT_TRUE(plain.message.isEmpty());
  EXPECT_EQ(plain.virtualBoxTiming, sim::VirtualBoxTiming::usb()) << "real pacing by default";
  EXPECT_TRUE(plain.virtualBoxFaults.empty());

  EXPECT_EQ(parse({"--virtual-box", "--virtual-box-timing", "instant"}).virtualBoxTiming,
            sim::VirtualBoxTiming::instant());
  // The timing can also follow an equals sign, and a bare number is a fixed delay in milliseconds:
  // "40" becomes fixedDelay(40ms).
  EXPECT_EQ(parse({"--virtual-box", "--virtual-box-timing=40"}).virtualBoxTiming,
            sim::VirtualBoxTiming::fixedDelay(40ms));

  // Each fault is KIND:CODE:K with the code in hex, so "drop:1001:3" becomes Drop on {0x1001, 3}
  // with no delay, and "late" takes a fourth field, the delay: 250 becomes 250ms.
  const StartOptions faulty = parse({"--virtual-box", "--virtual-box-fault", "drop:1001:3",
                                     "--virtual-box-fault", "late:3001:1:250"});
  ASSERT_TRUE(faulty.message.isEmpty()) << faulty.message.toStdString();
  const std::vector<sim::FaultSpec> expected = {
      {sim::FaultSpec::Kind::Drop, {0x1001, 3}, 0ms},
      {sim::FaultSpec::Kind::Late, {0x3001, 1}, 250ms},
  };
  // Vector equality compares in order, so the faults must come out in the order they were given.
  EXPECT_EQ(faulty.virtualBoxFaults, expected);

  const StartOptions several =
      parse({"--virtual-boxes", "3", "--virtual-box-timing", "instant", "--serial", "K2VIRTUAL0002"});
  ASSERT_TRUE(several.message.isEmpty()) << several.message.toStdString();
  EXPECT_TRUE(several.virtualBox);
  EXPECT_EQ(several.virtualBoxCount, 3);
  EXPECT_EQ(several.serial, "K2VIRTUAL0002");
  // The plain run keeps the defaults: one box and no serial.
  EXPECT_EQ(plain.virtualBoxCount, 1);
  EXPECT_TRUE(plain.serial.isEmpty());

  const QString help = parse({"--help"}).message;
  EXPECT_TRUE(help.contains("--virtual-box-timing <instant|usb|MS>"));
  EXPECT_TRUE(help.contains("--virtual-box-fault <FAULT>"));
}

TEST(StartOptionsTest, BadVirtualBoxOptionsAreRefusedWithTheReason) {
  struct Case {
    QStringList arguments;
    const char* says;
  };
  // Each case names the part of the reason it must show. The third gives one good fault before a
  // bad one, and the loop below checks that no fault survives from it.
  const Case cases[] = {
      {{"--virtual-box", "--virtual-box-timing", "fast"},
       "--virtual-box-timing: \"fast\" is not a virtual box timing"},
      {{"--virtual-box", "--virtual-box-timing"}, "Missing value after '--virtual-box-timing'"},
      {{"--virtual-box", "--virtual-box-fault", "drop:3001:1", "--virtual-box-fault", "drop:3001"},
       "--virtual-box-fault: virtual box fault \"drop:3001\": expected drop:CODE:K"},
      {{"--virtual-box-timing", "usb"}, "need --virtual-box"},
      {{"--virtual-box-fault", "drop:3001:1"}, "need --virtual-box"},
      {{"--virtual-boxes", "9"}, "--virtual-boxes takes a number of boxes from 1 to 8, not \"9\""},
      {{"--virtual-boxes", "two"}, "--virtual-boxes takes a number of boxes from 1 to 8"},
      {{"--virtual-box", "--virtual-boxes", "2"}, "do not go together"},
      {{"--serial", ""}, "--serial needs a serial number"},
  };
  // Every refused command line is an error that carries the help text after the reason, and it
  // leaves virtualBox off with no faults, even when --virtual-box was given.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const StartOptions options = parse(c.arguments);
    EXPECT_TRUE(options.messageIsError);
    EXPECT_TRUE(options.message.contains(c.says)) << options.message.toStdString();
    EXPECT_TRUE(options.message.contains("--virtual-box-fault <FAULT>")) << "with the help";
    EXPECT_FALSE(options.virtualBox);
    EXPECT_TRUE(options.virtualBoxFaults.empty());
  }
}

// The window's link services put a VirtualBox in as the transport, built with the timing and
// faults passed here.
TEST(StartOptionsTest, TheWindowsVirtualBoxHasTheTimingAndFaultsGiven) {
  LinkServices services =
      virtualBoxLinkServices(std::make_unique<link::VirtualClock>(), sim::VirtualBoxTiming::usb(),
                             {{sim::FaultSpec::Kind::Drop, {0x0001, 1}, 0ms}});
  auto* box = dynamic_cast<sim::VirtualBox*>(services.transport.get());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->timing(), sim::VirtualBoxTiming::usb());
  auto device = box->checkOut(link::kBoxVendorId, link::kBoxProductId);
  link::Report version{};
  box::writeCommandWord(version, link::CommandWord::GetVersion);
  link::Report reply{};
  // With the drop fault {0x0001, 1}, the first GetVersion gets no reply at all. The same request
  // written again is answered, so the fault is used up after one drop.
  ASSERT_TRUE(device->write(version));
  EXPECT_EQ(device->read(reply, 0ms).status, link::ReadResult::Status::TimedOut) << "dropped";
  ASSERT_TRUE(device->write(version));
  EXPECT_EQ(device->read(reply, 0ms).status, link::ReadResult::Status::Report);
}

}  // namespace
}  // namespace korvel2::testing
