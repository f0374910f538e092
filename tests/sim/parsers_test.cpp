// The virtual box's command-line texts: the timing and the faults, good and bad.
#include <gtest/gtest.h>

#include <string>

#include "sim/fault_spec.h"
#include "sim/virtual_box_timing.h"

namespace korvel2::sim {
namespace {

using namespace std::chrono_literals;

// Checks the two texts the virtual box reads from its command line, the timing and the faults.
// Each parser returns a ParseResult whose value is empty on bad text and whose error then quotes
// that text. Timing is "instant", "usb" or a whole number of milliseconds; a fault is KIND:CODE:K,
// with a fourth MS field for late only. Both tests walk tables under SCOPED_TRACE, so a failure
// names the text that caused it.
TEST(VirtualBoxParsersTest, TimingTexts) {
  EXPECT_EQ(parseVirtualBoxTiming("instant").value, VirtualBoxTiming::instant());
  EXPECT_EQ(parseVirtualBoxTiming("usb").value, VirtualBoxTiming::usb());
  EXPECT_EQ(parseVirtualBoxTiming("25").value, VirtualBoxTiming::fixedDelay(25ms));
  // 600000 ms is accepted and 600001 below is refused, so the limit is inclusive.
  EXPECT_EQ(parseVirtualBoxTiming("600000").value, VirtualBoxTiming::fixedDelay(600000ms));
  // The bad texts show the parser is case-sensitive and refuses signs, fractions, units and
  // leading spaces, as well as a number too large for any integer type.
  for (const char* bad :
       {"", "USB", "fast", "-5", "+5", "2.5", "25ms", " 25", "600001", "99999999999999999999999"}) {
    SCOPED_TRACE(bad);
    const ParseResult<VirtualBoxTiming> parsed = parseVirtualBoxTiming(bad);
    EXPECT_FALSE(parsed.value);
    // The error quotes the text itself, so the empty text shows up as two quote marks.
    EXPECT_NE(parsed.error.find('"' + std::string(bad) + '"'), std::string::npos) << parsed.error;
    EXPECT_NE(parsed.error.find("instant, usb or a whole number"), std::string::npos);
  }
}

TEST(VirtualBoxParsersTest, FaultTexts) {
  struct Good {
    const char* text;
    FaultSpec fault;
  };
  // CODE is read as hexadecimal, with or without 0x and in either case, up to eight digits
  // (123456789 below is refused). Kinds other than late get a zero delay.
  const Good goods[] = {
      {"late:3001:2:250", {FaultSpec::Kind::Late, {0x3001, 2}, 250ms}},
      {"drop:1001:85", {FaultSpec::Kind::Drop, {0x1001, 85}, 0ms}},
      {"unplug:0x2001:1", {FaultSpec::Kind::Unplug, {0x2001, 1}, 0ms}},
      {"drop:fffFFFFF:1", {FaultSpec::Kind::Drop, {0xFFFFFFFF, 1}, 0ms}},
  };
  for (const Good& good : goods) {
    SCOPED_TRACE(good.text);
    const ParseResult<FaultSpec> parsed = parseFaultSpec(good.text);
    EXPECT_EQ(parsed.value, good.fault) << parsed.error;
  }

  struct Bad {
    const char* text;
    const char* says;
  };
  // Each says holds only part of the message and is matched with find. The messages show the field
  // count is checked per kind, and that K must be at least 1.
  const Bad bads[] = {
      {"", "unknown kind \"\""},
      {"slow:3001:1", "unknown kind \"slow\""},
      {"late:3001:1", "expected late:CODE:K:MS"},
      {"drop:3001:1:5", "expected drop:CODE:K"},
      {"unplug:3001", "expected unplug:CODE:K"},
      {"drop:30g1:1", "CODE \"30g1\" is not a command word"},
      {"drop::1", "CODE \"\" is not"},
      {"drop:123456789:1", "CODE \"123456789\""},
      {"drop:3001:0", "K \"0\" is not a whole number from 1"},
      {"drop:3001:-1", "K \"-1\""},
      {"drop:3001:first", "K \"first\""},
      {"late:3001:1:soon", "MS \"soon\" is not a whole number of milliseconds"},
      {"late:3001:1:600001", "MS \"600001\""},
  };
  for (const Bad& bad : bads) {
    SCOPED_TRACE(bad.text);
    const ParseResult<FaultSpec> parsed = parseFaultSpec(bad.text);
    EXPECT_FALSE(parsed.value);
    // Every error, whatever went wrong, starts with the whole quoted text followed by a colon and
    // a space.
    EXPECT_NE(parsed.error.find(std::string("virtual box fault \"") + bad.text + "\": "),
              std::string::npos)
        << parsed.error;
    EXPECT_NE(parsed.error.find(bad.says), std::string::npos) << parsed.error;
  }
}

}  // namespace
}  // namespace korvel2::sim
