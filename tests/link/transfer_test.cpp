// The two chunked exchanges end to end against the virtual box, through the real reader thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "link_harness.h"

namespace korvel2::test {
namespace {

using link::Report;
using namespace std::chrono_literals;

// Fills both tables with distinct ramps (x from -30000 upward in steps of 7, y from 30000 downward
// in steps of 5), so a misplaced row or a swapped table shows up in the comparison.
void fillWarpTables(LinkHarness& h) {
  for (std::size_t i = 0; i < h.xTable.size(); ++i) {
    h.xTable[i] = static_cast<std::int16_t>(i * 7 - 30000);
    h.yTable[i] = static_cast<std::int16_t>(30000 - i * 5);
  }
}

// Compares the payload that starts at byte 33 with `rows` table rows beginning at firstRow.
bool rowsEqual(const Report& report, const link::WarpTable& table, int firstRow, int rows) {
  return std::memcmp(report.data() + 33, table.data() + firstRow * link::kWarpTableColumns,
                     rows * link::kWarpRowBytes) == 0;
}

TEST(WarpTransferTest, StreamsBothTablesAndAppliesThemToTheCurrentChannel) {
  LinkHarness h;
  fillWarpTables(h);
  h.connect();
  h.link.setCurrentChannel(2);
  h.box.clearReceived();

  h.link.SendTable();
  EXPECT_TRUE(h.link.TransferBusy());
  ASSERT_TRUE(h.pumpUntil([&] { return !h.link.TransferBusy(); }));

  const auto sent = h.sent();
  // Each table goes out in 42 chunks, followed by one apply command: 2 × 42 + 1 = 85 reports.
  // Chunk k starts at row 3k; the first 41 chunks carry three rows each, and the last, at row 123,
  // carries two.
  ASSERT_EQ(sent.size(), 85u);
  for (int table = 0; table < 2; ++table) {
    // The command word tells the tables apart: 0x1001 for x and 0x1002 for y.
    const std::uint32_t word = table == 0 ? 0x1001 : 0x1002;
    const link::WarpTable& source = table == 0 ? h.xTable : h.yTable;
    for (int chunk = 0; chunk < 42; ++chunk) {
      const Report& report = sent[table * 42 + chunk].bytes;
      const int firstRow = chunk * 3;
      SCOPED_TRACE(testing::Message() << "table " << table << " row " << firstRow);
      EXPECT_EQ(link::getU32(report, 5), word);
      EXPECT_EQ(report[9], firstRow);
      EXPECT_EQ(report[10], firstRow <= 120 ? 3 : 2);
      EXPECT_TRUE(rowsEqual(report, source, firstRow, firstRow == 123 ? 2 : 3));
    }
  }
  // The apply command carries the channel as a 4-byte word at byte 9; here that is channel index
  // 2.
  EXPECT_EQ(link::getU32(sent[84].bytes, 5), 0x1003u);
  EXPECT_EQ(link::getU32(sent[84].bytes, 9), 2u);

  // The chunk index ends at 126, three past the last chunk's first row of 123.
  EXPECT_EQ(h.link.ChunkIndex(), 126);
  EXPECT_EQ(h.window.log.back(), "Write Done!");
  // Only the current channel has the tables applied; channel 0 stays untouched.
  h.box.inspect([&](const box::BoxProtocol& box) {
    ASSERT_TRUE(box.channel(2).appliedX.has_value());
    EXPECT_EQ(*box.channel(2).appliedX, h.xTable);
    EXPECT_EQ(*box.channel(2).appliedY, h.yTable);
    EXPECT_FALSE(box.channel(0).appliedX.has_value());
  });
}

TEST(SaveToBoxTest, StreamsUniformityTablesThenSavesTheSlotAndLoadsIt) {
  LinkHarness h;
  fillWarpTables(h);
  for (std::size_t i = 0; i < link::kUniformityEntries; ++i) {
    h.gainTables[1][i] = static_cast<std::int32_t>(i * 3 + 1);
    h.biasTables[1][i] = -static_cast<std::int32_t>(i);
  }
  h.uniEnable[1] = 1;
  h.connect();
  h.link.setCurrentChannel(1);
  h.link.SendTable();
  ASSERT_TRUE(h.pumpUntil([&] { return !h.link.TransferBusy(); }));
  h.box.clearReceived();

  h.link.StartSaveToBox(9);  // the button "10"
  EXPECT_TRUE(h.link.TransferBusy());
  // This second save is held back while the first is busy, so SaveMapSlot still reports 9.
  h.link.StartSaveToBox(3);  // waits for the first to end, then saves into slot 4
  EXPECT_EQ(h.link.SaveMapSlot(), 9);

  const auto sent = h.sent();
  // Each save takes 14 reports: 6 gain chunks, 6 bias chunks, the save command and a text command.
  // Two saves give 28.
  ASSERT_EQ(sent.size(), 28u);
  const auto* gain = reinterpret_cast<const std::uint8_t*>(h.gainTables[1].data());
  const auto* bias = reinterpret_cast<const std::uint8_t*>(h.biasTables[1].data());
  for (int chunk = 0; chunk < 6; ++chunk) {
    // Each chunk holds 480 bytes, except the last, which holds 320 (5 × 480 + 320 = 2720 bytes per
    // table).
    const std::size_t bytes = chunk < 5 ? 480 : 320;
    const Report& g = sent[chunk].bytes;
    const Report& b = sent[6 + chunk].bytes;
    SCOPED_TRACE(chunk);
    EXPECT_EQ(link::getU32(g, 5), 0x1004u);
    EXPECT_EQ(link::getU32(b, 5), 0x1005u);
    EXPECT_EQ(g[9], chunk);
    EXPECT_EQ(b[9], chunk);
    EXPECT_EQ(std::memcmp(g.data() + 33, gain + 480 * chunk, bytes), 0);
    EXPECT_EQ(std::memcmp(b.data() + 33, bias + 480 * chunk, bytes), 0);
  }
  // The last gain chunk keeps what chunk 4 left after its 320 bytes; the bias chunk is cleared
  // first and carries the enable value in byte 512.
  EXPECT_EQ(std::memcmp(sent[5].bytes.data() + 353, sent[4].bytes.data() + 353, 160), 0);
  // Bytes 353 to 511 come right after the last chunk's 320 payload bytes (33 + 320 = 353).
  EXPECT_TRUE(std::all_of(sent[11].bytes.begin() + 353, sent[11].bytes.begin() + 512,
                          [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(sent[11].bytes[512], 1);

  // The save command names channel index 1 in byte 9 and slot index 9 in byte 10.
  const Report& save = sent[12].bytes;
  EXPECT_EQ(link::getU32(save, 5), 0x0401u);
  EXPECT_EQ(save[9], 1);
  EXPECT_EQ(save[10], 9);
  const Report& load = sent[13].bytes;
  EXPECT_EQ(link::getU32(load, 5), 0x3001u);
  // After the save comes a text command rather than a binary one.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(load.data() + 33), 12), "S00WPM+015\r\n");

  EXPECT_EQ(h.link.ChunkIndex(), 6);
  h.box.inspect([&](const box::BoxProtocol& box) {
    const box::MapSlot& slot = box.slot(9);
    ASSERT_TRUE(slot.saved);
    EXPECT_EQ(slot.channel, 1);
    EXPECT_EQ(slot.gain, h.gainTables[1]);
    EXPECT_EQ(slot.bias, h.biasTables[1]);
    EXPECT_EQ(slot.uniformityEnable, 1);
    ASSERT_TRUE(slot.x.has_value());
    EXPECT_EQ(*slot.x, h.xTable);
    EXPECT_TRUE(box.slot(3).saved);
  });
  // sent[14] starts the held-back save; its save command, sent[26], names slot 3.
  EXPECT_EQ(sent[14].commandWord(), 0x1004u);
  EXPECT_EQ(sent[26].bytes[10], 3);
  EXPECT_EQ(h.link.SaveMapSlot(), 3);
}

TEST(ReplyDispatchTest, ResolutionNoticesUpdateEveryRecordButShowOnlyTheCurrentChannel) {
  LinkHarness h;
  h.connect();
  h.link.setCurrentChannel(0);
  h.box.setOutputResolution(1, {1280, 720});
  h.box.sendResolutionNotice(link::ReplyCode::OutputResolutionChanged, 1);
  h.box.setOutputResolution(0, {3840, 2160});
  h.box.sendResolutionNotice(link::ReplyCode::OutputResolutionChanged, 0);
  // The channel 1 notice was sent first, so exactly one window notice, for channel 0, shows that
  // the channel 1 notice was only stored.
  ASSERT_TRUE(h.pumpUntil([&] { return h.window.outputNotices.size() == 1; }));
  EXPECT_EQ(h.window.outputNotices[0], (link::Resolution{3840, 2160}));
  EXPECT_EQ(h.link.OutputResolution()[1], (link::Resolution{1280, 720}));

  h.box.setInputResolution(2, {800, 600});
  h.box.sendResolutionNotice(link::ReplyCode::InputResolutionChanged, 2);
  // The input notice for channel 2 only updates the stored record; no input notice reaches the
  // window.
  ASSERT_TRUE(h.pumpUntil([&] { return h.link.InputResolution()[2].width == 800; }));
  EXPECT_TRUE(h.window.inputNotices.empty());
}

// A reply counts only when its code is the one owed; any other changes nothing, whatever runs.
TEST(ReplyDispatchTest, AReplyCountsOnlyWhenItsCodeIsTheOneOwed) {
  LinkHarness h;
  h.connect();
  // With automatic replies stopped, each reply goes straight into deliverReport, and the link's
  // reaction is checked as soon as the call returns.
  h.box.faults().stopAnswering();  // the test plays the box's replies itself
  const auto reply = [&](std::uint32_t code) {
    Report report{};
    link::putU32(report, 5, code);
    h.link.deliverReport(report);
  };
  const auto ignored = [](std::uint32_t code) {
    char line[64];
    std::snprintf(line, sizeof line, "Reply 0x%04X ignored: nothing waits for it", code);
    return std::string(line);
  };
  // Tracks how many reports the box should have received so far; lastWritten() waits for that
  // count and returns the newest one.
  std::size_t written = h.box.reportsReceived();
  const auto lastWritten = [&] {
    EXPECT_TRUE(h.pumpUntil([&] { return h.box.reportsReceived() == written; }));
    return h.box.received().back();
  };

  // A stray acknowledgement while nothing runs advances nothing and sends nothing.
  reply(0x1001);
  EXPECT_EQ(h.window.log.back(), ignored(0x1001));
  EXPECT_EQ(h.link.ChunkIndex(), 0);
  EXPECT_FALSE(h.link.TransferBusy());

  // During a transfer, a command asked for waits its turn, and its code does not end the
  // transfer; the chunk's own acknowledgement sends the next chunk.
  h.link.SendTable();
  // SendTable writes its first chunk at once, starting at row 0.
  ++written;
  EXPECT_EQ(lastWritten().bytes[9], 0);
  h.link.SetColorGain(0, 10);
  EXPECT_EQ(h.link.queuedCount(), 1u);
  // The codes of other exchanges, including the queued text command's own code, are each logged as
  // ignored and leave the transfer where it was.
  for (const std::uint32_t code : {0x3001u, 0x1002u, 0x1003u, 0x0401u, 0x2001u}) {
    reply(code);
    EXPECT_EQ(h.window.log.back(), ignored(code));
  }
  EXPECT_EQ(h.link.ChunkIndex(), 0);
  EXPECT_TRUE(h.link.TransferBusy());
  // Only 0x1001, the acknowledgement of an x chunk, advances the transfer to row 3 and writes the
  // next chunk. The queued command still waits behind it.
  reply(0x1001);
  ++written;
  EXPECT_EQ(h.link.ChunkIndex(), 3);
  EXPECT_EQ(lastWritten().bytes[9], 3);
  EXPECT_EQ(h.box.reportsReceived(), written) << "the queued command still waits";
  EXPECT_EQ(h.link.queuedCount(), 1u);
}

TEST(ReplyDispatchTest, VersionAndCodeReset) {
  LinkHarness h;
  h.connect();
  h.box.faults().stopAnswering();  // the test plays the version replies itself
  Report version{};
  link::putU32(version, 5, 0x0001);
  h.link.GetVersion();
  h.link.deliverReport(version);
  // With bytes 9 to 11 all zero, the version reads 0.
  EXPECT_EQ(h.window.log.back(), "Ver :0");
  version[9] = 1;
  version[10] = 2;
  version[11] = 3;
  h.link.GetVersion();
  h.link.deliverReport(version);
  // Bytes 9 to 11 are read as a big-endian number: 1 × 65536 + 2 × 256 + 3 = 66051.
  EXPECT_EQ(h.window.log.back(), "Ver :66051");
  // Handling the reply zeroes only the command word of the input report; byte 9 keeps its 1.
  EXPECT_EQ(link::getU32(h.link.InputReport(), 5), 0u);
  EXPECT_EQ(h.link.InputReport()[9], 1);  // only the code is reset
}

}  // namespace
}  // namespace korvel2::test
