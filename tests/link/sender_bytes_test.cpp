// Every sender's report as the box receives it: exactly the listed bytes change, everything else
// keeps what the previous command left in the shared buffer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "adjust/picture_parameters.h"
#include "link_harness.h"

namespace korvel2::test {
namespace {

using link::DeviceLink;
using link::Report;
using namespace std::chrono_literals;

// A run of bytes that a sender is expected to write, starting at offset `at` of the report.
struct Field {
  std::size_t at;
  std::vector<std::uint8_t> bytes;
};

std::vector<std::uint8_t> ascii(const std::string& text) {
  return {text.begin(), text.end()};
}
// Little-endian: word(0x3001) gives {0x01, 0x30, 0x00, 0x00}.
std::vector<std::uint8_t> word(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}
// The command word takes bytes 5 to 8; for example, command(0x3001) expects 01 30 00 00 there.
Field command(std::uint32_t value) {
  return {5, word(value)};
}
// Text parameters start at byte 33 as "S00", then the text, then CR LF. For example,
// parameter("HZM+005") expects the 12 bytes "S00HZM+005\r\n".
Field parameter(const std::string& text) {
  return {33, ascii("S00" + text + "\r\n")};
}

// Describes one sender call: the fields it must write, whether it leaves the link waiting for a
// reply, and how much virtual time passes before the link settles.
struct SenderCase {
  const char* name;
  std::function<void(DeviceLink&)> send;
  std::vector<Field> fields;
  bool answered = true;  // the link waits for the box's reply
  // Nonzero only for commands that carry a pause on the virtual clock, such as the 100 ms after
  // the decimal gamma and bias texts.
  std::chrono::milliseconds wait{0};
};

// Builds the expected report from the previous buffer, with only the listed fields overwritten. It
// then compares every byte, so each stray or missing byte is reported separately under the case's
// name.
void expectOnlyFieldsChanged(const Report& before, const Report& after,
                             const std::vector<Field>& fields, const char* name) {
  Report expected = before;
  // Byte 0 must read zero in the received report, whatever the link's buffer held there.
  expected[0] = 0;
  for (const Field& field : fields) {
    std::memcpy(expected.data() + field.at, field.bytes.data(), field.bytes.size());
  }
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(after[i], expected[i]) << name << ": byte " << i;
  }
}

TEST(SenderBytesTest, EachSenderWritesExactlyItsFields) {
  LinkHarness h;
  h.connect();
  // Most cases expect 1 in byte 9, which is the channel index set here. Cases whose call names a
  // channel expect that channel instead.
  h.link.setCurrentChannel(1);  // CH 2
  using G = DeviceLink::GammaValue;
  // The cases run in order on one link, so each case's untouched bytes are whatever the previous
  // case left. Reordering them changes which stale bytes are checked.
  const std::vector<SenderCase> cases = {
      {"HZM on CH 2",
       [](auto& l) { l.SendZoomCoommamd(0, 5); },
       {command(0x3001), {9, {1}}, parameter("HZM+005")}},
      {"VPN",
       [](auto& l) { l.SendPanCoommamd(1, 2); },
       {command(0x3001), {9, {1}}, parameter("VPN+002")}},
      {"OLE",
       [](auto& l) { l.SendOverLapCoommamd(0, -900); },
       {command(0x3001), {9, {1}}, parameter("OLE-900")},
       true},
      {"BEB",
       [](auto& l) { l.SetEdgeBlend(3, 50); },
       {command(0x3001), {9, {1}}, parameter("BEB+050")},
       true},
      {"EFR",
       [](auto& l) { l.SetEdgeBlendShift(1, 500); },
       {command(0x3001), {9, {1}}, parameter("EFR+500")},
       true},
      {"OBR",
       [](auto& l) { l.SetBiasEdge(8, -300); },
       {command(0x3001), {9, {1}}, parameter("OBR-300")},
       true},
      {"EBG decimal",
       [](auto& l) { l.SetEdgeBlendGamma(G::Gamma, 22); },
       {command(0x3001), {9, {1}}, parameter("EBG+2.2")},
       true,
       100ms},
      {"EBA gain 0",
       [](auto& l) { l.SetEdgeBlendGamma(G::Gain, 0); },
       {command(0x3001), {9, {1}}, parameter("EBA+000")},
       true,
       100ms},
      {"EBL decimal",
       [](auto& l) { l.SetEdgeBlendBias(25); },
       {command(0x3001), {9, {1}}, parameter("EBL+2.5")},
       true,
       100ms},
      {"ENG",
       [](auto& l) { l.SetEdgeBlendOffset(false, 1, 100); },
       {command(0x3001), {9, {1}}, parameter("ENG+100")},
       true},
      {"ETR",
       [](auto& l) { l.SetEdgeBlendOffset(true, 0, 0); },
       {command(0x3001), {9, {1}}, parameter("ETR+000")},
       true},
      {"EGB",
       [](auto& l) { l.SetColorGain(2, 50); },
       {command(0x3001), {9, {1}}, parameter("EGB+050")},
       true},
      {"EOR",
       [](auto& l) { l.SetColorBias(0, 100); },
       {command(0x3001), {9, {1}}, parameter("EOR+100")},
       true},
      // The table's row decides the encoding and the pause; the channel is the caller's.
      {"a tenths row with its busy pause, on CH 4",
       [](auto& l) {
         // Value 9 on the GammaBias row is sent as the tenths text "EBL+0.9" and takes the 100 ms
         // pause. The channel comes from the call (index 3), not from the current channel.
         l.SendPictureParameter(3, *adjust::pictureParameter(&adjust::ChannelPicture::GammaBias),
                                9);
       },
       {command(0x3001), {9, {3}}, parameter("EBL+0.9")},
       true,
       100ms},
      {"a signed row, on CH 1",
       [](auto& l) {
         // OverLapBottom with -5 is sent as the signed three-digit text "OBE-005", with no pause.
         l.SendPictureParameter(
             0, *adjust::pictureParameter(&adjust::ChannelPicture::OverLapBottom), -5);
       },
       {command(0x3001), {9, {0}}, parameter("OBE-005")}},
      {"RXT names its own channel",
       [](auto& l) { l.SendResetCommand(3); },
       {command(0x3001), {9, {3}}, parameter("RXT+001")}},
      {"VKY",
       [](auto& l) { l.SendVKYCommand(); },
       {command(0x3001), {9, {1}}, parameter("VKYW022")}},
      {"GetVersion", [](auto& l) { l.GetVersion(); }, {command(0x0001)}},
      {"GetInformation", [](auto& l) { l.GetInformation(); }, {command(0x0002), {9, {1}}}},
      {"SelectChannel masks the channel",
       [](auto& l) { l.SelectChannel(6, 4); },
       {command(0x0003), {9, {2}}, {10, {4}}},
       false},
      {"ResetBoxWarp", [](auto& l) { l.ResetBoxWarp(); }, {command(0x0101), {9, {1}}}, false},
      {"SendAllResetCommand keeps byte 9",
       [](auto& l) { l.SendAllResetCommand(); },
       {command(0x0102)},
       false},
      {"marker",
       [](auto& l) { l.SetEdgeBlendMarker(true); },
       {command(0x0202), {9, {1}}, {10, {1}}},
       false},
      {"marker off on CH 4",
       [](auto& l) { l.SetEdgeBlendMarker(3, false); },
       {command(0x0202), {9, {3}}, {10, {0}}},
       false},
      {"ResetUniformity", [](auto& l) { l.ResetUniformity(); }, {command(0x0301), {9, {1}}}, false},
      {"SaveProfile",
       [](auto& l) { l.SaveProfile(3); },
       {command(0x0501), {9, {1}}, {10, {3}}},
       false},
      {"LoadProfile",
       [](auto& l) { l.LoadProfile(4); },
       {command(0x0502), {9, {1}}, {10, {4}}},
       false},
      {"UpdateWarpTable: 4-byte channel",
       [](auto& l) { l.UpdateWarpTable(); },
       {command(0x1003), {9, word(1)}}},
      {"Magenta pattern",
       [](auto& l) { l.EnablePattern(box::kPatternCode[6]); },
       {command(0x2001), {9, {1}}, {10, {3}}, {33, {0x00, 5, 0x52, 0x53, 0x00, 0}}}},
      {"ShowCursor",
       [](auto& l) { l.ShowCursor(true); },
       {command(0x2001), {9, {1}}, {10, {3}}, {33, {0x00, 3, 0x40, 0x8B, 0x00, 0}}}},
      {"DrawCursor",
       [](auto& l) { l.DrawCursor(1904, 1064); },
       {command(0x2001),
        {9, {1}},
        {10, {6}},
        {33, {0x00, 3, 0x42, 0x70, 0x43, 0x07, 0x44, 0x28, 0x45, 0x04, 0x00, 0}}}},
      {"SetCursorColor",
       [](auto& l) { l.SetCursorColor(0xFF, 0x80, 0x00); },
       {command(0x2001),
        {9, {1}},
        {10, {5}},
        {33, {0x00, 4, 0x38, 0xFF, 0x48, 0x80, 0x58, 0x00, 0x00, 0}}}},
      {"SetUniformityEnable",
       [](auto& l) { l.SetUniformityEnable(true); },
       {command(0x2001), {9, {1}}, {10, {3}}, {33, {0x00, 1, 0x24, 1, 0x00, 0}}}},
      {"UpdateUniformity",
       [](auto& l) { l.UpdateUniformity(0, 8191, 0, 1); },
       {command(0x2001), {9, {1}}, {10, {15}}, {33, {0x00, 1,    0x24, 2,    0x25, 0,    0x25, 0,
                                                     0x26, 0x00, 0x26, 0x00, 0x26, 0x00, 0x26, 0xC0,
                                                     0x26, 0xFF, 0x26, 0xF7, 0x26, 0xFF, 0x26, 0xFD,
                                                     0x26, 0x7F, 0x24, 1,    0x00, 0}}}},
      {"register tool write",
       [](auto& l) { l.writeRegister(0x12, 0x05); },
       {command(0x2001), {9, {1}}, {10, {1}}, {33, {0x12, 0x05}}}},
      // Addresses go to every second byte; the bytes between keep their contents.
      {"register tool read",
       [](auto& l) { l.readRegister(5, 0x12); },
       {command(0x2002), {9, {1}}, {10, {1}}, {11, {5}}, {33, {0x12}}}},
  };
  for (const SenderCase& c : cases) {
    ASSERT_TRUE(h.settle()) << c.name;
    // A snapshot of the link's shared output buffer, which the case's untouched bytes must still
    // match afterwards.
    const Report before = h.link.OutputReport();
    const std::size_t count = h.box.reportsReceived();
    const auto start = h.clock.now();
    c.send(h.link);
    // Checked straight after the call, before any reply has been pumped: answered commands leave
    // the link busy until the box replies.
    EXPECT_EQ(h.link.TransferBusy(), c.answered) << c.name;
    ASSERT_TRUE(h.settle()) << c.name;
    // Each sender must produce exactly one report; none, or a second one, fails here.
    ASSERT_EQ(h.box.reportsReceived(), count + 1) << c.name;
    // Measured on the virtual clock, so a pause shows up as an exact duration and its absence as
    // zero.
    EXPECT_EQ(h.clock.now() - start, c.wait) << c.name;
    // The comparison uses the bytes the box actually received, not the link's buffer.
    expectOnlyFieldsChanged(before, h.box.received().back().bytes, c.fields, c.name);
  }
}

// The bank is read in two requests, with register addresses in every second byte from 33. The
// lower request holds 128 addresses ending at 0x7F. The upper request holds 127, from 0x81 to
// 0xFF. Each request's count is in byte 10 and the bank number in byte 11.
TEST(SenderBytesTest, ReadBankAsksForBothHalvesOfTheBank) {
  LinkHarness h;
  h.connect();
  h.link.readBank(5);
  // The first reply makes the link call the window's ReadBank2. The test then requests the upper
  // half itself.
  ASSERT_TRUE(h.pumpUntil([&] { return h.window.readBank2Calls == 1; }));
  EXPECT_FALSE(h.link.SecondHalfPending());
  h.link.ReadBank2(5);
  ASSERT_TRUE(h.pumpUntil([&] { return h.window.registerReplies.size() == 2; }));
  const auto reads = h.sent();
  const Report& lower = reads[reads.size() - 2].bytes;
  const Report& upper = reads.back().bytes;
  EXPECT_EQ(lower[10], 128);
  EXPECT_EQ(lower[11], 5);
  EXPECT_EQ(lower[33 + 2 * 127], 0x7F);
  EXPECT_EQ(upper[10], 127);
  EXPECT_EQ(upper[11], 5);
  EXPECT_EQ(upper[33], 0x81);
  EXPECT_EQ(upper[33 + 2 * 126], 0xFF);
  EXPECT_EQ(h.window.registerReplies[0].size(), 128u);
  EXPECT_EQ(h.window.registerReplies[1].size(), 127u);
  EXPECT_FALSE(h.link.RegisterReplyPending());
}

// The mask 0b0101 selects channel indexes 0 and 2, so two reports are written. A one-second pause
// follows, which also holds back the GetVersion queued behind them: three reports in all.
TEST(SenderBytesTest, BackToNormalWritesEachEnabledChannelThenWaitsOneSecond) {
  LinkHarness h;
  h.connect();
  const std::size_t count = h.box.reportsReceived();
  const auto start = h.clock.now();
  h.link.BackToNormal(0b0101);
  h.link.GetVersion();  // held back by the pause
  const auto sent = h.sent();
  EXPECT_EQ(h.clock.now() - start, 1000ms);
  ASSERT_EQ(h.box.reportsReceived(), count + 3);
  EXPECT_EQ(sent.back().time - sent[sent.size() - 2].time, 1000ms);
  // Thirteen address/value pairs, matching the count in byte 10, followed by zeros that must match
  // as well.
  const std::vector<std::uint8_t> pairs{0,    3,    0x1A, 0, 0x1B, 0,    0x1C, 0,    0x1D,
                                        0,    0x40, 0x8A, 0, 4,    0x38, 0xFF, 0x48, 0xFF,
                                        0x58, 0xFF, 0,    5, 0x52, 0,    0,    0};
  for (std::size_t i = 0; i < 2; ++i) {
    const Report& report = sent[sent.size() - 3 + i].bytes;
    // Byte 9 names each enabled channel in turn: index 0, then index 2.
    EXPECT_EQ(report[9], i == 0 ? 0 : 2);
    EXPECT_EQ(report[10], 13);
    EXPECT_TRUE(std::equal(pairs.begin(), pairs.end(), report.begin() + 33));
  }
}

// Without connect(), no sender writes anything, advances the clock, leaves the link busy or leaves
// a register reply pending.
TEST(SenderBytesTest, NothingIsWrittenWithoutAConnection) {
  LinkHarness h;
  // Clears the transport's start-up notice, so that only the senders' effect is measured.
  h.link.uiQueue().drain();
  const auto start = h.clock.now();
  h.link.SetEdgeBlendGamma(DeviceLink::GammaValue::Gamma, 22);
  h.link.SendTable();
  h.link.StartSaveToBox(0);
  h.link.BackToNormal(0xF);
  h.link.writeRegister(1, 2);
  h.link.DrawCursor(1, 2);
  EXPECT_EQ(h.box.reportsReceived(), 0u);
  EXPECT_EQ(h.clock.now(), start);
  EXPECT_FALSE(h.link.TransferBusy());
  EXPECT_FALSE(h.link.RegisterReplyPending());
}

// Each call is rejected before anything is written: overlap 1000, blend on channel index 4 and
// setCurrentChannel(4) throw out_of_range, while SetBiasEdge(3, 0) throws invalid_argument.
TEST(SenderBytesTest, OutOfRangeArgumentsAreRejectedBeforeAnythingIsSent) {
  LinkHarness h;
  h.connect();
  const std::size_t count = h.box.reportsReceived();
  EXPECT_THROW(h.link.SendOverLapCoommamd(0, 1000), std::out_of_range);
  EXPECT_THROW(h.link.SetEdgeBlend(4, 0), std::out_of_range);
  EXPECT_THROW(h.link.SetBiasEdge(3, 0), std::invalid_argument);
  EXPECT_THROW(h.link.setCurrentChannel(4), std::out_of_range);
  EXPECT_EQ(h.box.reportsReceived(), count);
  EXPECT_FALSE(h.link.TransferBusy());
}

}  // namespace
}  // namespace korvel2::test
