// The virtual box's device side, its faults and its cable, through a checked-out device.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

#include "box/parameter_command.h"
#include "box/pattern_registers.h"
#include "box/register_messages.h"
#include "box/table_chunks.h"
#include "box/uniformity_registers.h"
#include "link/clock.h"
#include "sim/virtual_box.h"

namespace korvel2::sim {
namespace {

using box::BoxConfig;
using box::BoxProtocol;
using box::kUnityGain;
using link::ReplyCode;
using link::Report;
using namespace std::chrono_literals;

// Drives VirtualBox from the device side. The fixture builds a virtual clock and a box on it, and
// checks out the box's single device by vendor and product id; tests then write Reports and read
// the replies. The members are declared clock, box, device, so they are built in that order, which
// the box needs because it takes the clock, and which the device needs because it comes from the
// box. box.inspect exposes the BoxProtocol state behind the replies, and box.faults() injects
// drops, silence, lateness and unplugs.
class VirtualBoxTest : public testing::Test {
 protected:
  explicit VirtualBoxTest(BoxConfig config = BoxConfig::fourChannelPreset())
      : box(clock, config), device(box.checkOut(link::kBoxVendorId, link::kBoxProductId)) {}

  // The default zero timeout means a reply that is withheld or late reads as absent. Every status
  // other than Report, including a timeout or a failure, becomes nullopt.
  std::optional<Report> read(std::chrono::milliseconds timeout = 0ms) {
    Report reply{};
    const auto result = device->read(reply, timeout);
    if (result.status != link::ReadResult::Status::Report) {
      return std::nullopt;
    }
    return reply;
  }

  // A failed write is recorded as a test failure, but the read still happens.
  std::optional<Report> exchange(const Report& command) {
    EXPECT_TRUE(device->write(command));
    return read();
  }

  Report registerWrite(std::uint8_t channel, std::vector<box::RegisterPair> pairs) {
    Report command{};
    box::writeRegisterWrite(command, channel, pairs);
    return command;
  }

  link::VirtualClock clock;
  VirtualBox box;
  std::unique_ptr<link::HidDevice> device;
};

// Unlike the preset, only channels 1 and 3 are enabled, each with an output and then an input
// resolution (the replies below confirm that order). The box type is 602 and the version is 1.2.3.
class ConfiguredBoxTest : public VirtualBoxTest {
 protected:
  static BoxConfig config() {
    BoxConfig config;
    config.channels[1] = {true, {1280, 720}, {1920, 1080}};
    config.channels[3] = {true, {800, 600}, {720, 576}};
    config.boxType = 602;
    config.edgeBlendCapability = 0;
    config.version = {1, 2, 3};
    return config;
  }
  ConfiguredBoxTest() : VirtualBoxTest(config()) {}
};

TEST_F(ConfiguredBoxTest, VersionAndInformationRepliesDescribeTheBox) {
  Report command{};
  box::writeCommandWord(command, link::CommandWord::GetVersion);
  const auto version = exchange(command);
  ASSERT_TRUE(version);
  // A GetVersion reply carries code 0x0001, with the three version numbers in bytes 9 to 11.
  EXPECT_EQ(link::replyCodeOf(*version), 0x0001u);
  EXPECT_EQ((*version)[9], 1);
  EXPECT_EQ((*version)[10], 2);
  EXPECT_EQ((*version)[11], 3);

  box::writeCommandWord(command, link::CommandWord::GetInformation);
  const auto info = exchange(command);
  ASSERT_TRUE(info);
  EXPECT_EQ(link::replyCodeOf(*info), 0x0002u);
  EXPECT_EQ((*info)[9], 0);
  // The box type is a 16-bit value at offset 11. Output resolutions start at 33 and input
  // resolutions at 65, one per channel; disabled channel 0 reports 0 x 0.
  EXPECT_EQ(link::getU16(*info, 11), 602);
  const auto outputs = link::readResolutions(*info, 33);
  const auto inputs = link::readResolutions(*info, 65);
  EXPECT_EQ(outputs[0], (link::Resolution{0, 0}));
  EXPECT_EQ(outputs[1], (link::Resolution{1280, 720}));
  EXPECT_EQ(outputs[3], (link::Resolution{800, 600}));
  EXPECT_EQ(inputs[3], (link::Resolution{720, 576}));
}

TEST_F(VirtualBoxTest, RegistersFollowBankSelectsPerChannelAndReadBack) {
  // For channel 2 this selects bank 3, writes 0x70 and 0x07 to 0x42/0x43, selects bank 5, writes
  // 0x52, and ends back in bank 0. Low byte first, 0x0770 gives the cursor X of 1904 checked
  // below.
  ASSERT_TRUE(exchange(registerWrite(
      2, {box::bank(3), {0x42, 0x70}, {0x43, 0x07}, box::bank(5), {0x52, 0x53}, box::bank(0)})));
  // The register tool's single write goes to the bank the chip has selected.
  const auto ack = exchange(registerWrite(2, {{0x10, 0xAA}}));
  ASSERT_TRUE(ack);
  // A register write is acknowledged with 0x2001.
  EXPECT_EQ(link::replyCodeOf(*ack), 0x2001u);

  Report read{};
  const std::uint8_t addresses[] = {0x00, 0x52, 0x10};
  // Reads in bank 5. Address 0x00 returns the bank number, 5. Address 0x10 reads 0 here, because
  // the 0xAA went to bank 0, as inspect confirms.
  box::writeRegisterRead(read, 2, 5, addresses);
  const auto values = exchange(read);
  ASSERT_TRUE(values);
  EXPECT_EQ(box::readRegisterReply(*values),
            (std::vector<box::RegisterPair>{{0x00, 5}, {0x52, 0x53}, {0x10, 0x00}}));

  box.inspect([](const BoxProtocol& state) {
    EXPECT_EQ(state.channel(2).testPattern(), 0x53);
    EXPECT_EQ(state.channel(2).cursorX(), 1904);
    EXPECT_EQ(state.channel(2).reg(0, 0x10), 0xAA);
    // Channel 1 is untouched: register state is kept per channel.
    EXPECT_EQ(state.channel(1).testPattern(), 0x00);
  });
}

TEST_F(VirtualBoxTest, UniformityNodeWritesLandInTheChannelTable) {
  // Node 639 gets gain 1234 and bias -7; its neighbour 638 keeps kUnityGain, and the write turns
  // uniformity on.
  ASSERT_TRUE(exchange(registerWrite(1, box::registers::uniformityNode(639, 1234, -7, 1))));
  box.inspect([](const BoxProtocol& state) {
    EXPECT_EQ(state.channel(1).uniformityGain[639], 1234);
    EXPECT_EQ(state.channel(1).uniformityBias[639], -7);
    EXPECT_EQ(state.channel(1).uniformityGain[638], kUnityGain);
    EXPECT_TRUE(state.channel(1).uniformityEnabled());
  });
  Report reset{};
  box::writeChannelCommand(reset, link::CommandWord::ResetUniformity, 1);
  // ResetUniformity has no reply. Reading with a zero timeout finds nothing, yet gain and bias
  // return to unity and 0.
  EXPECT_FALSE(exchange(reset));  // unanswered
  box.inspect([](const BoxProtocol& state) {
    EXPECT_EQ(state.channel(1).uniformityGain[639], kUnityGain);
    EXPECT_EQ(state.channel(1).uniformityBias[639], 0);
  });
}

TEST_F(VirtualBoxTest, ProfilesKeepAChannelAndGiveItBack) {
  // Pattern 0x77 is saved under argument 2, overwritten with 0x17, then loaded back. The profile
  // commands themselves get no reply.
  ASSERT_TRUE(exchange(registerWrite(0, box::registers::pattern(0x77))));
  Report profile{};
  box::writeChannelCommand(profile, link::CommandWord::SaveProfile, 0, 2);
  EXPECT_FALSE(exchange(profile));
  ASSERT_TRUE(exchange(registerWrite(0, box::registers::pattern(0x17))));
  box::writeChannelCommand(profile, link::CommandWord::LoadProfile, 0, 2);
  EXPECT_FALSE(exchange(profile));
  box.inspect([](const BoxProtocol& state) { EXPECT_EQ(state.channel(0).testPattern(), 0x77); });
}

TEST_F(VirtualBoxTest, EveryParameterCommandIsAcknowledgedAndMalformedOnesAreCounted) {
  Report command{};
  box::writeParameterCommand(command, 3, "LEB", box::EncodeParameterValue(120));
  ASSERT_TRUE(exchange(command));
  // The first, well-formed command stored "+120" for LEB on channel 3. The damaged one is still
  // acknowledged with 0x3001 but only raises the malformed count to 1.
  command[44] = 'x';  // no line feed
  const auto ack = exchange(command);
  ASSERT_TRUE(ack);
  EXPECT_EQ(link::replyCodeOf(*ack), 0x3001u);
  box.inspect([](const BoxProtocol& state) {
    EXPECT_EQ(state.channel(3).parameters.at("LEB"), "+120");
    EXPECT_EQ(state.malformedParameterCommands(), 1);
  });
}

TEST_F(VirtualBoxTest, DroppedAndWithheldReplies) {
  Report command{};
  box::writeCommandWord(command, link::CommandWord::GetVersion);
  // dropReplyTo takes an absolute report count, so reportsReceived() + 2 aims at the second of the
  // next reports.
  box.faults().dropReplyTo(box.reportsReceived() + 2);
  EXPECT_TRUE(exchange(command));
  EXPECT_FALSE(exchange(command));
  EXPECT_TRUE(exchange(command));
  box.faults().stopAnswering();
  // stopAnswering withholds every reply, resolution notices too, while reports still count: four
  // in all.
  EXPECT_FALSE(exchange(command));
  box.sendResolutionNotice(ReplyCode::OutputResolutionChanged, 0);
  EXPECT_FALSE(read());
  EXPECT_EQ(box.reportsReceived(), 4u);  // still received and recorded
  // Answering resumes; the notice has code 0x0005, with channel 2 in byte 9.
  box.faults().stopAnswering(false);
  box.sendResolutionNotice(ReplyCode::OutputResolutionChanged, 2);
  const auto notice = read();
  ASSERT_TRUE(notice);
  EXPECT_EQ(link::replyCodeOf(*notice), 0x0005u);
  EXPECT_EQ((*notice)[9], 2);
}

TEST_F(VirtualBoxTest, LateRepliesBecomeReadableWhenTheClockGetsThere) {
  box.faults().answerLate(500ms);
  Report command{};
  box::writeCommandWord(command, link::CommandWord::GetVersion);
  ASSERT_TRUE(device->write(command));
  clock.advance(499ms);
  // Waiting 20 ms in read does not move the virtual clock past the fault's lateness. Only
  // advancing the clock to 500 ms makes the reply readable.
  EXPECT_FALSE(read(20ms));
  clock.advance(1ms);
  EXPECT_TRUE(read(30s));
}

// Faults aimed at the K-th report with a command word, as the command line gives them; other
// words and other occurrences are answered as usual.
TEST_F(VirtualBoxTest, FaultsAimedAtTheKthReportWithACommandWord) {
  Report version{};
  box::writeCommandWord(version, link::CommandWord::GetVersion);
  // Each fault counts only reports with its command word. "0001" and "1" name the same word, and
  // 0x2001 is the register write.
  for (const char* fault : {"drop:0001:2", "late:1:3:200", "unplug:0x2001:2"}) {
    box.faults().add(parseFaultSpec(fault).value.value());
  }

  EXPECT_TRUE(exchange(version));
  EXPECT_FALSE(exchange(version)) << "the second GetVersion is dropped";
  ASSERT_TRUE(device->write(version));
  EXPECT_FALSE(read()) << "the third comes 200 ms late";
  clock.advance(200ms);
  EXPECT_TRUE(read(30s));
  EXPECT_TRUE(exchange(version)) << "the fourth is answered again";

  int notices = 0;
  box.setDeviceChangeHandler([&](const link::HidDeviceChange&) { ++notices; });
  // The first register write is answered. The second is written but unplugs the box, whose channel
  // 0 keeps 0xAA, so that report is not applied. The two notices are the one sent when the handler
  // is set and the one for the unplug. Six reports arrived: four GetVersion and two register
  // writes.
  EXPECT_TRUE(exchange(registerWrite(0, {{0x10, 0xAA}})));
  EXPECT_TRUE(device->write(registerWrite(0, {{0x10, 0xBB}}))) << "the report got through";
  EXPECT_FALSE(box.plugged()) << "the second register write unplugs the box";
  EXPECT_EQ(notices, 2);
  box.inspect([](const BoxProtocol& state) { EXPECT_EQ(state.channel(0).reg(0, 0x10), 0xAA); });
  Report buffer{};
  EXPECT_EQ(device->read(buffer, 0ms).status, link::ReadResult::Status::Failed);
  EXPECT_EQ(box.reportsReceived(), 6u);
}

TEST_F(VirtualBoxTest, RecordsOnlyWhenAskedAndKeepsTheNewestUpToItsCapacity) {
  // Writes a report carrying only a command word, so the recording can be told apart by word.
  const auto writeCommand = [&](std::uint32_t word) {
    Report report{};
    link::putU32(report, link::offset::kWord, word);
    ASSERT_TRUE(device->write(report));
  };
  const auto recordedWords = [&] {
    std::vector<std::uint32_t> words;
    for (const ReceivedReport& report : box.received()) {
      words.push_back(report.commandWord());
    }
    return words;
  };
  writeCommand(0x0A01);
  EXPECT_TRUE(box.received().empty()) << "nothing is kept until a test asks";
  // Capacity 3: of five writes, only the newest three are kept.
  box.startRecording(3);
  for (std::uint32_t word = 0x0B01; word <= 0x0B05; ++word) {
    writeCommand(word);
  }
  EXPECT_EQ(recordedWords(), (std::vector<std::uint32_t>{0x0B03, 0x0B04, 0x0B05}));
  // Clearing empties the list but leaves recording on with its capacity.
  box.clearReceived();
  writeCommand(0x0C01);
  EXPECT_EQ(recordedWords(), (std::vector<std::uint32_t>{0x0C01}));
  // A capacity of 0 stops recording, while reportsReceived still counts all eight writes.
  box.startRecording(0);
  writeCommand(0x0D01);
  EXPECT_TRUE(box.received().empty());
  EXPECT_EQ(box.reportsReceived(), 8u);
}

TEST_F(VirtualBoxTest, UnpluggingHidesTheBoxAndFailsItsDevice) {
  int notices = 0;
  box.setDeviceChangeHandler([&](const link::HidDeviceChange&) { ++notices; });
  // Setting the handler sends a notice at once. A second checkOut returns nullptr while the device
  // is out.
  EXPECT_EQ(notices, 1);  // the first-enumeration notice
  EXPECT_EQ(box.checkOut(link::kBoxVendorId, link::kBoxProductId), nullptr);  // already out

  box.unplug();
  EXPECT_EQ(notices, 2);
  EXPECT_TRUE(box.enumerate().empty());
  Report command{};
  // Once unplugged, writes fail, and reads return Failed instead of waiting out their timeout.
  EXPECT_FALSE(device->write(command));
  Report buffer{};
  EXPECT_EQ(device->read(buffer, 10ms).status, link::ReadResult::Status::Failed);

  // Releases the old device; once plugged in again, the box enumerates and can be checked out
  // anew.
  device.reset();
  box.plug();
  EXPECT_EQ(notices, 3);
  ASSERT_EQ(box.enumerate().size(), 1u);
  EXPECT_NE(box.checkOut(link::kBoxVendorId, link::kBoxProductId), nullptr);
}

}  // namespace
}  // namespace korvel2::sim
