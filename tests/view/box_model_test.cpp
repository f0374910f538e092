// The box-output model: read from the virtual box's state, or kept by a mirror from the
// reports the program writes; both give the same output for the same reports.
#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "box/cursor_registers.h"
#include "box/parameter_command.h"
#include "box/pattern_registers.h"
#include "box/register_messages.h"
#include "box/table_chunks.h"
#include "box/uniformity_registers.h"
#include "link/clock.h"
#include "sim/virtual_box.h"
#include "view/box_mirror.h"
#include "view/box_output.h"

namespace korvel2::view {
namespace {

using link::CommandWord;
using link::Report;

// The session selects this channel, and every table, register and parameter write in it targets
// the same channel.
constexpr int kWarped = 2;  // the channel the reports adjust

// The reports of a session on channel 2, each with whether it can change what is shown.
std::vector<std::pair<Report, bool>> sessionReports(const link::WarpTable& xTable,
                                                    const link::WarpTable& yTable) {
  std::vector<std::pair<Report, bool>> reports;
  Report report{};  // one buffer, never cleared, as the program keeps it
  // add copies the buffer as it stands at that moment. Later writes reuse the buffer without
  // clearing it, so bytes left over from earlier commands travel in later reports, and the mirror
  // has to look past them.
  const auto add = [&](bool affects) { reports.emplace_back(report, affects); };

  // Selecting a channel changes nothing that is shown, so it is marked false.
  box::writeChannelCommand(report, CommandWord::SelectChannel, kWarped, 0);
  add(false);
  for (const auto& [word, table] :
       {std::pair{CommandWord::XTable, &xTable}, std::pair{CommandWord::YTable, &yTable}}) {
    // Row starts run 0, 3, …, 123, which is 42 chunks per table. Each chunk only loads data and
    // stays marked false until the apply report.
    for (int row = 0; row < 125; row += 3) {
      box::writeWarpChunk(report, word, *table, row);
      add(false);
    }
  }
  // The loaded tables become visible only when applied, so this is the first report marked true.
  box::writeApplyWarpTable(report, kWarped);
  add(true);

  namespace registers = box::registers;
  // Each register group goes out as its own register-write report. The first test expects these
  // values back: pattern 0x17, the orange cursor at 952, 532 and uniformity node 33.
  for (const auto& pairs :
       {registers::pattern(0x17), registers::cursorPosition(952, 532),
        registers::cursorVisibility(true), registers::cursorColour(0xFF, 0x80, 0x00),
        registers::uniformityNode(33, 4095, -8, 1)}) {
    box::writeRegisterWrite(report, kWarped, pairs);
    add(true);
  }
  // Each code carries one value. The first test expects these values back in the channel's edge
  // blend, blend curve, black level, colour and video-wall fields.
  const std::pair<std::string_view, box::ValueField> parameters[] = {
      {"LEB", box::EncodeParameterValue(200)},  {"EFB", box::EncodeParameterValue(50)},
      {"OTR", box::EncodeParameterValue(-120)}, {"EBG", box::encodeDecimalFraction(18)},
      {"EBA", box::EncodeParameterValue(40)},   {"EBL", box::encodeDecimalFraction(25)},
      {"ETR", box::EncodeParameterValue(10)},   {"ENB", box::EncodeParameterValue(20)},
      {"EGG", box::EncodeParameterValue(80)},   {"EOB", box::EncodeParameterValue(30)},
      {"HZM", box::EncodeParameterValue(3)},    {"HPN", box::EncodeParameterValue(2)},
      {"OLE", box::EncodeParameterValue(-120)}, {"VZM", box::fixedField("+1.5")},
  };
  for (const auto& [code, field] : parameters) {
    box::writeParameterCommand(report, kWarped, code, field);
    add(true);
  }
  box::writeChannelCommand(report, CommandWord::EdgeBlendMarker, kWarped, 1);
  add(true);
  // A uniformity bias chunk only loads data, so it is marked as leaving the output alone.
  box::writeUniBiasChunk(report, link::UniformityTable{}, 0, 1);
  add(false);
  return reports;
}

// Entry i holds start + i, so the two tables differ from identity and from each other, and any
// chunk written to the wrong place shows up as a mismatch.
link::WarpTable rampTable(int start) {
  link::WarpTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = static_cast<std::int16_t>(start + static_cast<int>(i));
  }
  return table;
}

// Puts the Information reply code at the word offset and the four output resolutions at the
// payload. A {0, 0} resolution ends up as an absent channel in the snapshots below.
Report informationReply(const std::array<link::Resolution, 4>& outputs) {
  Report reply{};
  link::putU32(reply, link::offset::kWord,
               static_cast<std::uint32_t>(link::ReplyCode::Information));
  link::writeResolutions(reply, link::offset::kPayload, outputs);
  return reply;
}

TEST(BoxMirror, KeepsWhatTheWrittenReportsSetAndTellsWhichChangeTheOutput) {
  const link::WarpTable xTable = rampTable(100);
  const link::WarpTable yTable = rampTable(-3000);
  BoxMirror mirror;
  // The sizes come first so that channel 2 already has a size when the session reports arrive; the
  // reply changes the mirror, so it returns true.
  EXPECT_TRUE(mirror.received(informationReply({{{1920, 1080}, {0, 0}, {1280, 720}, {0, 0}}})));
  for (const auto& [report, affects] : sessionReports(xTable, yTable)) {
    // written returns whether the report changed the output. The failure message prints the
    // command word in hex to name the report that disagreed.
    EXPECT_EQ(mirror.written(report), affects)
        << "command word 0x" << std::hex << link::getU32(report, link::offset::kWord);
  }

  const BoxOutput box = mirror.snapshot();
  ASSERT_TRUE(box.channels[0]);
  EXPECT_FALSE(box.channels[1]);
  ASSERT_TRUE(box.channels[2]);
  EXPECT_FALSE(box.channels[3]);
  // Channel 0 was given only a size, so it equals the default output at 1920x1080.
  EXPECT_EQ(*box.channels[0], defaultChannelOutput(0, 1920, 1080));

  const ChannelOutput& out = *box.channels[2];
  EXPECT_EQ(out.width, 1280);
  EXPECT_EQ(out.height, 720);
  EXPECT_TRUE(out.tablesApplied);
  EXPECT_EQ(out.xTable, xTable);
  EXPECT_EQ(out.yTable, yTable);
  EXPECT_EQ(out.patternCode, 0x17);
  EXPECT_EQ(out.cursor, (BoxCursor{true, 952, 532, {0xFF, 0x80, 0x00}}));
  EXPECT_EQ(out.edgeBlend, (EdgeBlendZones{{200, 0, 0, 0}, {0, 0, 0, 50}, {0, -120, 0, 0}, true}));
  EXPECT_EQ(out.blendCurve, (BlendCurve{18, 40, 25}));
  EXPECT_EQ(out.blackLevel, (BlackLevel{{10, 0, 0}, {0, 0, 20}}));
  EXPECT_EQ(out.colour, (ColourBalance{{50, 80, 50}, {50, 50, 30}}));
  EXPECT_TRUE(out.uniformity.enabled);
  EXPECT_EQ(out.uniformity.gain[33], 4095);
  EXPECT_EQ(out.uniformity.offset[33], -8);
  // Node 34 was never written, so it keeps 8191, its default gain.
  EXPECT_EQ(out.uniformity.gain[34], 8191);
  // "+1.5" is not an integer field: the vertical zoom keeps its default.
  EXPECT_EQ(out.videoWall, (VideoWallView{3, 0, 2, 0, {-120, 0, 0, 0}}));
}

TEST(BoxMirror, ChannelSizesFollowTheBoxReplies) {
  BoxMirror mirror;
  EXPECT_TRUE(mirror.received(informationReply({{{1920, 1080}, {1920, 1080}, {0, 0}, {0, 0}}})));
  // A second reply with the same sizes changes nothing and returns false.
  EXPECT_FALSE(mirror.received(informationReply({{{1920, 1080}, {1920, 1080}, {0, 0}, {0, 0}}})));

  // An output-resolution notice: channel 1 too large for the tables, channel 3 arrives.
  Report notice = informationReply({{{1920, 1080}, {3840, 2160}, {0, 0}, {800, 600}}});
  // The notice reuses the information reply's payload layout and differs only in its reply code.
  link::putU32(notice, link::offset::kWord,
               static_cast<std::uint32_t>(link::ReplyCode::OutputResolutionChanged));
  EXPECT_TRUE(mirror.received(notice));
  // Other replies change nothing.
  Report version{};
  link::putU32(version, link::offset::kWord, static_cast<std::uint32_t>(link::ReplyCode::Version));
  EXPECT_FALSE(mirror.received(version));

  const BoxOutput box = mirror.snapshot();
  EXPECT_TRUE(box.channels[0]);
  // Channel 1 drops out as a channel at 3840x2160, but its reported resolution is still kept in
  // outputResolution.
  EXPECT_FALSE(box.channels[1]);
  EXPECT_EQ(box.outputResolution[1], (link::Resolution{3840, 2160}));
  EXPECT_FALSE(box.channels[2]);
  ASSERT_TRUE(box.channels[3]);
  EXPECT_EQ(box.channels[3]->width, 800);
}

TEST(BoxMirror, ShowsWhatTheVirtualBoxShowsForTheSameReports) {
  // Channel 1 is absent and channel 2 is at 1280x720. These are the sizes the mirror learns from
  // the information reply below.
  box::BoxConfig config = box::BoxConfig::fourChannelPreset();
  config.channels[1].present = false;
  config.channels[kWarped].output = {1280, 720};
  link::VirtualClock clock;
  sim::VirtualBox virtualBox(clock, config);
  const auto device = virtualBox.checkOut(link::kBoxVendorId, link::kBoxProductId);
  ASSERT_TRUE(device);

  BoxMirror mirror;
  Report request{};
  box::writeCommandWord(request, CommandWord::GetInformation);
  ASSERT_TRUE(device->write(request));
  Report reply{};
  // A zero timeout is enough because the virtual box queues its reply during the write.
  ASSERT_EQ(device->read(reply, std::chrono::milliseconds(0)).status,
            link::ReadResult::Status::Report);
  // The mirror learns channel sizes only from this reply, so it has to see the reply before any
  // session report.
  mirror.received(reply);

  for (const auto& [report, affects] : sessionReports(rampTable(7), rampTable(-9))) {
    ASSERT_TRUE(device->write(report));
    // The box and the mirror get each report in the same order, so they end with the same state.
    mirror.written(report);
  }
  BoxOutput fromVirtualBox;
  // inspect hands the box's protocol state to the callback. boxOutputFrom turns that state into
  // the same BoxOutput type the mirror's snapshot returns, so the two compare with ==.
  virtualBox.inspect([&](const box::BoxProtocol& box) { fromVirtualBox = boxOutputFrom(box); });
  EXPECT_EQ(fromVirtualBox, mirror.snapshot());
  EXPECT_TRUE(fromVirtualBox.channels[kWarped] && fromVirtualBox.channels[kWarped]->tablesApplied);
}

}  // namespace
}  // namespace korvel2::view
