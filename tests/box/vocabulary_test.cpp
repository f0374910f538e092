// What the link's encoders write, the box's decoders read back: each register subject through
// the box's protocol (bank selects included), the ParameterCommand text and the table chunks.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "box/box_protocol.h"
#include "box/cursor_registers.h"
#include "box/parameter_command.h"
#include "box/pattern_registers.h"
#include "box/register_messages.h"
#include "box/table_chunks.h"
#include "box/uniformity_registers.h"

namespace korvel2::box {
namespace {

using link::Report;

// All register writes go to channel 2, so the last check in the first test can confirm that
// channel 1 was left alone.
constexpr std::uint8_t kChannel = 2;

// Each write encodes the pairs as one register-write report for kChannel and passes it to the box
// protocol, so channel state builds up across the writes of one test.
class RegisterSubjectTest : public testing::Test {
 protected:
  void write(const std::vector<RegisterPair>& pairs) {
    // The report starts zeroed on every write, so no byte of an earlier message can leak into this
    // one.
    Report report{};
    writeRegisterWrite(report, kChannel, pairs);
    protocol.handle(report);
  }
  const ChannelState& channel() const { return protocol.channel(kChannel); }

  // gtest builds a new fixture for each test, so every test starts from the four-channel preset's
  // state.
  BoxProtocol protocol{BoxConfig::fourChannelPreset()};
};

TEST_F(RegisterSubjectTest, CursorAndPatternReadBackWhatWasWritten) {
  // The positions include both extremes and values whose high and low bytes differ (0x0100,
  // 0x00FF, 0xFF00), so swapped or dropped bytes would read back wrong.
  const CursorPosition positions[] = {{0, 0}, {1904, 1064}, {0xFFFF, 0x0100}, {0x00FF, 0xFF00}};
  for (const CursorPosition& position : positions) {
    write(registers::cursorPosition(position.x, position.y));
    EXPECT_EQ(cursorPositionIn(channel().registers), position);
  }
  write(registers::cursorVisibility(true));
  write(registers::cursorColour(0x12, 0x34, 0x56));
  EXPECT_TRUE(cursorVisibleIn(channel().registers));
  EXPECT_EQ(cursorColourIn(channel().registers), (std::array<std::uint8_t, 3>{0x12, 0x34, 0x56}));
  for (std::uint8_t code : kPatternCode) {
    write(registers::pattern(code));
    EXPECT_EQ(patternCodeIn(channel().registers), code);
  }
  // After backToNormal the cursor is hidden, its colour is 0xFF in all three bytes and the pattern
  // code is 0x00, whatever was written before.
  write(registers::backToNormal());
  EXPECT_FALSE(cursorVisibleIn(channel().registers));
  EXPECT_EQ(cursorColourIn(channel().registers), (std::array<std::uint8_t, 3>{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(patternCodeIn(channel().registers), 0x00);
  EXPECT_EQ(protocol.channel(1).cursorX(), 0) << "another channel's registers stay as they were";
}

TEST_F(RegisterSubjectTest, UniformityNodesLandAtTheirIndexAndTheEnableSwitchIsKept) {
  struct Case {
    int index, gain, offset;
  };
  // Index 679 is the highest one used, since 680 is written as past the table below; gains up to
  // 16383 and offsets from -512 to 511 are the ends of the ranges the pack round trip also covers.
  const Case cases[] = {{0, 0, 0}, {33, 16383, 511}, {679, 8191, -512}, {640, 1, -1}};
  for (const Case& c : cases) {
    write(registers::uniformityNode(c.index, c.gain, c.offset, 1));
    EXPECT_EQ(channel().uniformityGain[static_cast<std::size_t>(c.index)], c.gain) << c.index;
    EXPECT_EQ(channel().uniformityBias[static_cast<std::size_t>(c.index)], c.offset) << c.index;
  }
  EXPECT_TRUE(uniformityEnabledIn(channel().registers));
  write(registers::uniformityEnable(false));
  EXPECT_FALSE(uniformityEnabledIn(channel().registers));
}

TEST_F(RegisterSubjectTest, BrokenNodeWritesStoreNothing) {
  using namespace uniformity_register;
  // The node data is packed once and reused by all three broken sequences.
  const auto data = registers::packUniformityNode(100, 7);
  std::vector<RegisterPair> cut{
      bank(kBank), {kControl, kOpenNodeWrite}, {kNodeIndex, 5}, {kNodeIndex, 0}};
  // Clearing the control register after the first data byte means the remaining bytes arrive with
  // the write closed.
  cut.insert(cut.end(), {{kNodeData, data[0]}, {kControl, 0}});  // closed after one byte
  for (std::size_t i = 1; i < data.size(); ++i) {
    cut.push_back({kNodeData, data[i]});
  }
  std::vector<RegisterPair> pastTheTable{
      bank(kBank), {kControl, kOpenNodeWrite}, {kNodeIndex, 680 & 0xFF}, {kNodeIndex, 680 >> 8}};
  for (std::uint8_t byte : data) {
    pastTheTable.push_back({kNodeData, byte});
  }
  std::vector<RegisterPair> otherBank{
      bank(2), {kControl, kOpenNodeWrite}, {kNodeIndex, 5}, {kNodeIndex, 0}};
  for (std::uint8_t byte : data) {
    otherBank.push_back({kNodeData, byte});
  }
  // The three sequences run one after another in one fixture, so each check also shows that no
  // earlier sequence touched node 5, which stays at unity gain and zero bias.
  for (const auto& pairs : {cut, pastTheTable, otherBank}) {
    write(pairs);
    EXPECT_EQ(channel().uniformityGain[5], kUnityGain);
    EXPECT_EQ(channel().uniformityBias[5], 0);
  }
}

TEST(UniformityNodeTest, UnpackReadsWhatPackWrote) {
  // All 25 gain and offset pairs are tried, with offsets crossing the sign boundary at -1 and 0.
  for (int gain : {0, 1, 4095, 8191, 16383}) {
    for (int offset : {-512, -1, 0, 1, 511}) {
      EXPECT_EQ(unpackUniformityNode(registers::packUniformityNode(gain, offset)),
                (UniformityNode{gain, offset}))
          << gain << " " << offset;
    }
  }
}

TEST(ParameterCommandTextTest, ReadsWhatWasWrittenAndRefusesMalformedText) {
  Report report{};
  // The command goes to channel 1 with code kBlendGamma and the value 22 encoded as a decimal
  // fraction, which reads back as the text "+2.2".
  writeParameterCommand(report, 1, code::kBlendGamma, encodeDecimalFraction(22));
  const auto text = readParameterCommand(report);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->code, "EBG");
  EXPECT_EQ(std::string(text->value.begin(), text->value.end()), "+2.2");

  // Each entry overwrites one byte of the command text at an offset from kText, and the inline
  // note says what that change breaks; every such change must make the read fail.
  const std::pair<std::size_t, char> breaks[] = {
      {link::field::parameter_command::kText + 2, '1'},   // "S01"
      {link::field::parameter_command::kText + 4, 'b'},   // lower-case code
      {link::field::parameter_command::kText + 10, ' '},  // no CR
      {link::field::parameter_command::kText + 11, 0}};   // no LF
  for (const auto& [at, byte] : breaks) {
    // Each break is applied to a fresh copy of the good report, so it is tested on its own.
    Report broken = report;
    broken[at] = static_cast<std::uint8_t>(byte);
    EXPECT_FALSE(readParameterCommand(broken).has_value()) << at;
  }
}

TEST(TableChunkTest, ChunksReadBackIntoTheirPlaceAndNothingElse) {
  link::WarpTable sent{};
  // Filling the table with -3000, -2999 and so on makes every entry distinct, so a row landing in
  // the wrong place would show.
  std::iota(sent.begin(), sent.end(), std::int16_t{-3000});
  link::WarpTable received{};
  Report report{};
  // Chunks start every three rows; per the note on the later write, the chunk from row 123 carries
  // only rows 123 and 124.
  for (int firstRow = 0; firstRow < static_cast<int>(link::kWarpTableRows); firstRow += 3) {
    writeWarpChunk(report, link::CommandWord::XTable, sent, firstRow);
    readWarpChunk(report, received);
  }
  EXPECT_EQ(received, sent);

  link::WarpTable lastOnly{};
  // The target table is empty here, so only what this one chunk writes can appear in it.
  writeWarpChunk(report, link::CommandWord::XTable, sent, 123);  // rows 123 and 124
  readWarpChunk(report, lastOnly);
  const std::size_t row123 = 123 * link::kWarpTableColumns;
  // The entry just before row 123 stays 0, so the chunk wrote nothing ahead of its first row.
  EXPECT_EQ(lastOnly[row123 - 1], 0);
  EXPECT_EQ(lastOnly[row123], sent[row123]);
  EXPECT_EQ(lastOnly.back(), sent.back());

  link::UniformityTable gain{};
  // Starting the values at 1 leaves no entry equal to the zero that gainBack starts with.
  std::iota(gain.begin(), gain.end(), 1);
  link::UniformityTable gainBack{};
  for (int chunk = 0; chunk < static_cast<int>(link::kUniformityChunks); ++chunk) {
    writeUniGainChunk(report, gain, chunk);
    readUniformityChunk(report, gainBack);
  }
  EXPECT_EQ(gainBack, gain);
  // The report still holds the last chunk's data; only its chunk number is changed to 6, and
  // reading it must leave the table as it was.
  report[link::field::uniformity_chunk::kChunk] = 6;  // past the last chunk
  readUniformityChunk(report, gainBack);
  EXPECT_EQ(gainBack, gain);
}

}  // namespace
}  // namespace korvel2::box
