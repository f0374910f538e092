/*
 * Exercises the warp settings file: saving, reading and applying to a WarpModel. Saving writes a
 * 16-byte header and four 2356-byte channel blocks through a temporary file that replaces the
 * target only on success. Loading parses and validates the bytes, and applyWarpFile lays out only
 * the channels in its mask. It builds their tables and calls the send callback per channel, copies
 * other channels' stored values, and refuses the whole load before any change when any channel
 * cannot be built. Each test works in its own temporary folder, created in SetUp and removed in
 * TearDown.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "warp/file_io.h"
#include "warp/little_endian.h"
#include "warp/warp_file.h"
#include "warp_test_support.h"

namespace korvel2::warp {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes, with no text translation.
std::vector<std::uint8_t> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The folder name joins the process id and the test name, so parallel runs and different tests
// never share a folder.
class WarpFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("korvel2-warp-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removing first clears anything left by an earlier run, so the file counts below start from
    // zero.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // filesInFolder counts the temporary file a save might leave behind.
  std::vector<fs::path> filesInFolder() const {
    return {fs::directory_iterator(folder_), fs::directory_iterator()};
  }

  // Four channels laid out at 1920 x 1080, as right after connecting to such a box.
  static WarpModel connectedModel() {
    WarpModel model;
    for (int ch = 0; ch < kChannelCount; ++ch) {
      model.SetGridMode(ch, 0);
      EXPECT_TRUE(model.SetOutputResolution(ch, 1920, 1080).ok());
    }
    return model;
  }

  fs::path folder_;
};

TEST_F(WarpFile, SavesHeaderAndFourChannelBlocks) {
  WarpModel model = connectedModel();
  const fs::path path = folder_ / "fresh.twf";
  ASSERT_TRUE(saveWarpFile(model, path).ok());
  const std::vector<std::uint8_t> bytes = readBytes(path);
  // 9440 = 16 header bytes + 4 × 2356 block bytes.
  ASSERT_EQ(bytes.size(), 9440u);
  const std::vector<std::uint8_t> header = {'Q', 'L', 'D', 'T', 'W', 'F', 1, 1,
                                            0,   0,   0,   0,   0,   0,   0, 0};
  EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
  for (int ch = 0; ch < kChannelCount; ++ch) {
    const std::size_t block = 16 + 2356 * static_cast<std::size_t>(ch);
    // Each block starts with width 0x0780 = 1920, height 0x0438 = 1080 and mode 0 as little-endian
    // 32-bit values; the rest is zero offsets.
    const std::vector<std::uint8_t> start = {0x80, 0x07, 0, 0, 0x38, 0x04, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(start.begin(), start.end(), bytes.begin() + block)) << ch;
    EXPECT_TRUE(std::all_of(bytes.begin() + block + 12, bytes.begin() + block + 2356,
                            [](std::uint8_t b) { return b == 0; }));
  }

  model.channel(0).GridOffset[1][0] = {-7, 9};
  model.channel(3).WarpCornerOffset[0] = {11, -12};
  model.channel(2).GridMode = 5;
  ASSERT_TRUE(saveWarpFile(model, path).ok());
  const std::vector<std::uint8_t> edited = readBytes(path);
  // The grid follows the 12-byte block start as 17 × 17 pairs of 8 bytes, first index outer.
  // [1][0] is pair 17, so 16 + 12 + 17 × 8 = 164 for x and 168 for y.
  EXPECT_EQ(getInt32LE(edited, 164), -7);
  EXPECT_EQ(getInt32LE(edited, 168), 9);
  // The corners follow the grid. Block 3 starts at 16 + 3 × 2356 = 7084, and 7084 + 12 + 289 × 8 =
  // 9408.
  EXPECT_EQ(getInt32LE(edited, 9408), 11);
  EXPECT_EQ(getInt32LE(edited, 9412), -12);
  // Block 2 starts at 16 + 2 × 2356 = 4728, and its mode sits 8 bytes in.
  EXPECT_EQ(getInt32LE(edited, 4728 + 8), 5);
  EXPECT_EQ(filesInFolder().size(), 1u) << "no temporary file is left behind";
}

TEST_F(WarpFile, LoadLaysOutPresentChannelsAndCopiesAbsentOnes) {
  WarpModel saved = connectedModel();
  saved.SetGridMode(0, 6);
  ASSERT_TRUE(saved.SetOutputResolution(0, 1280, 800).ok());
  saved.channel(0).GridOffset[2][3] = {5, -3};
  saved.channel(0).WarpCornerOffset[3] = {-20, 10};
  saved.SetGridMode(1, 3);
  saved.channel(1).GridOffset[4][4] = {-6, 1};
  WarpFileContents contents = warpFileFromModel(saved);
  ASSERT_TRUE(parseWarpFile(serializeWarpFile(contents)).ok());

  WarpModel model = connectedModel();  // the box reports 1920 x 1080 everywhere
  model.channel(0).GridCursor = {8, 8};
  // An undo record is pushed before the load so the test can check that history survives it.
  model.channel(0).UndoStack.push({6, 8, 8, 1, 1});
  const ChannelWarp absentBefore = model.channel(1);
  std::vector<int> sent;
  std::vector<std::int16_t> firstWordWhenSent;
  // Mask 0b0001 lays out only channel 0. The callback samples one table word at each send, showing
  // the tables were already built when the channel went out.
  const WarpStatus status = applyWarpFile(model, contents, 0b0001, [&](int ch) {
    sent.push_back(ch);
    firstWordWhenSent.push_back(model.XTable[tableIndex(80, 50)]);
    return true;
  });
  ASSERT_TRUE(status.ok()) << status.message();
  EXPECT_EQ(sent, std::vector<int>{0});

  const ChannelWarp& present = model.channel(0);
  EXPECT_EQ(present.OutputWidth, 1280);
  // 800 / 16 = 50 blocks down.
  EXPECT_EQ(present.BlockCountY, 50);
  EXPECT_EQ(present.GridMode, 6);
  EXPECT_EQ(present.GridColumnCount, 17);
  // 1280 / 16 = 80 pixels per column, so column 2 is at 160.
  EXPECT_EQ(present.ColumnX[2], 160);
  // Column 2 at x = 160 and row 3 at y = 3 × 50 = 150, plus the offset (5, -3).
  EXPECT_EQ(present.GridPos[2][3], (GridPoint{165, 147}));
  // Corner 3 at (1280, 800) plus (-20, 10).
  EXPECT_EQ(present.WarpCornerPos[3], (GridPoint{1260, 810}));
  EXPECT_EQ(present.UndoStack.depth(), 1u) << "undo history survives a load";
  EXPECT_EQ(firstWordWhenSent, std::vector<std::int16_t>{model.XTable[tableIndex(80, 50)]});
  EXPECT_NE(model.XTable[tableIndex(80, 50)], 80 * 256) << "the corner offset warps the tables";

  // Absent: the stored values only, nothing recomputed.
  const ChannelWarp& absent = model.channel(1);
  EXPECT_EQ(absent.GridMode, 3);
  EXPECT_EQ(absent.GridColumnCount, absentBefore.GridColumnCount);
  EXPECT_EQ(absent.GridOffset[4][4], (OffsetPair{-6, 1}));
  EXPECT_EQ(absent.GridPos, absentBefore.GridPos);
}

// Mask 0 lays out nothing: values are copied, no callback runs, the tables stay untouched, and
// BlockCountX stays 0.
TEST_F(WarpFile, LoadWithoutChannelsBuildsAndSendsNothing) {
  WarpModel saved = connectedModel();
  saved.channel(2).GridOffset[0][0] = {3, 3};
  WarpModel model;
  const WarpTable tables = model.XTable;
  int calls = 0;
  ASSERT_TRUE(applyWarpFile(model, warpFileFromModel(saved), 0, [&](int) {
                ++calls;
                return true;
              }).ok());
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(model.XTable, tables);
  EXPECT_EQ(model.channel(2).OutputWidth, 1920);
  EXPECT_EQ(model.channel(2).GridOffset[0][0], (OffsetPair{3, 3}));
  EXPECT_EQ(model.channel(2).BlockCountX, 0);
}

// A warp whose tables cannot be built is found on a copy before the first channel changes:
// nothing is sent and no channel of the model takes anything from the file.
TEST_F(WarpFile, AWarpThatCannotBeBuiltIsRefusedBeforeAnythingChanges) {
  WarpModel saved = connectedModel();
  saved.channel(0).GridOffset[5][5] = {4, 4};
  saved.SetGridMode(1, 6);
  // At width 1920 the columns are 120 apart, so -120 moves point [1][4] onto column 0's x, and the
  // row's knots coincide.
  saved.channel(1).GridOffset[1][4] = {-120, 0};  // onto column 0
  WarpModel model = connectedModel();
  const WarpModel before = model;
  std::vector<int> sent;
  const WarpStatus status = applyWarpFile(model, warpFileFromModel(saved), 0b1111, [&](int ch) {
    sent.push_back(ch);
    return true;
  });
  EXPECT_FALSE(status.ok());
  // The failing channel is index 1 and is reported in 1-based form as CH 2.
  EXPECT_NE(status.message().find("the warp for CH 2 cannot be built"), std::string::npos)
      << status.message();
  EXPECT_TRUE(sent.empty());
  // Channel 0 had a valid change in the file yet stays as it was too.
  for (int ch = 0; ch < kChannelCount; ++ch) {
    EXPECT_TRUE(model.channel(ch) == before.channel(ch)) << ch;
  }
}

TEST_F(WarpFile, InvalidFilesAreRejectedWithTheirProblem) {
  const std::vector<std::uint8_t> good = serializeWarpFile(warpFileFromModel(connectedModel()));
  using Bytes = std::vector<std::uint8_t>;
  // ch3 is the block offset of index 2, which the messages call CH 3.
  const std::size_t ch3 = warpFileBlockOffset(2);
  const auto patch = [](std::size_t offset, std::int32_t value) {
    return [=](Bytes& bytes) { putInt32LE(bytes, offset, value); };
  };
  const struct {
    const char* name;
    std::function<void(Bytes&)> spoil;
    const char* message;
  } cases[] = {
      {"short", [](Bytes& b) { b.pop_back(); }, "9439 bytes long"},
      {"long", [](Bytes& b) { b.push_back(0); }, "9441 bytes long"},
      {"empty", [](Bytes& b) { b.clear(); }, "0 bytes long"},
      {"magic", [](Bytes& b) { b[0] = 'q'; }, "\"QLDTWF\""},
      {"mode", patch(ch3 + 8, 7), "CH 3 has grid mode 7"},
      {"negative mode", patch(ch3 + 8, -1), "grid mode -1"},
      {"zero width", patch(ch3, 0), "output size 0 x 1080"},
      {"wide", patch(ch3, 1985), "1985 x 1080"},
      {"tall", patch(ch3 + 4, 1233), "1920 x 1233"},
      {"negative height", patch(ch3 + 4, -1080), "1920 x -1080"},
  };
  for (const auto& test : cases) {
    Bytes bytes = good;
    test.spoil(bytes);
    const fs::path path = folder_ / (std::string(test.name) + ".twf");
    writeBytes(path, bytes);
    const WarpResult<WarpFileContents> parsed = readWarpFile(path);
    EXPECT_FALSE(parsed.ok()) << test.name;
    EXPECT_NE(parsed.message().find(test.message), std::string::npos)
        << test.name << ": " << parsed.message();
  }
  // A file that cannot be opened is reported with its name.
  const WarpResult<WarpFileContents> missing = readWarpFile(folder_ / "missing.twf");
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.message().find("missing.twf"), std::string::npos);
}

// A 0 x 0 block means "not in this file": a file saved on a two-channel box loads its two
// channels on a four-channel box, the other two keep their warp, and only a file that holds
// none of the box's channels is refused.
TEST_F(WarpFile, UnsetBlocksAreSkippedAndOnlyAFileWithoutTheBoxsChannelsIsRefused) {
  // Only channels 0 and 1 get a size, so blocks 2 and 3 are saved as 0 x 0.
  WarpModel twoChannelBox;
  for (int ch = 0; ch < 2; ++ch) {
    ASSERT_TRUE(twoChannelBox.SetOutputResolution(ch, 1280, 800).ok());
  }
  twoChannelBox.channel(1).GridOffset[3][3] = {5, -2};
  const WarpResult<WarpFileContents> parsed =
      parseWarpFile(serializeWarpFile(warpFileFromModel(twoChannelBox)));
  ASSERT_TRUE(parsed.ok()) << "a file saved from a two-channel box reads back: "
                           << parsed.message();
  // The result holds the mask bits whose blocks are unset: with all four asked for, channels 2 and
  // 3 (0b1100) are missing.
  EXPECT_EQ(channelsNotInFile(parsed.value(), 0b1111), 0b1100u);
  EXPECT_EQ(channelsNotInFile(parsed.value(), 0b0011), 0u);

  WarpModel model = connectedModel();
  model.channel(3).GridOffset[2][2] = {1, 1};
  const WarpModel before = model;
  std::vector<int> sent;
  // Only the two stored channels are sent, and channels 2 and 3 keep everything, including channel
  // 3's own offset.
  const WarpStatus loaded = applyWarpFile(model, parsed.value(), 0b1111, [&](int ch) {
    sent.push_back(ch);
    return true;
  });
  ASSERT_TRUE(loaded.ok()) << loaded.message();
  EXPECT_EQ(sent, (std::vector<int>{0, 1}));
  EXPECT_EQ(model.channel(1).OutputWidth, 1280);
  EXPECT_EQ(model.channel(1).GridOffset[3][3], (OffsetPair{5, -2}));
  EXPECT_TRUE(model.channel(2) == before.channel(2));
  EXPECT_TRUE(model.channel(3) == before.channel(3));

  // Swapping moves the two set blocks to indices 2 and 3. A box with channels 0 and 1 then finds
  // none of its own, and the load fails without changing any channel.
  WarpFileContents laterChannelsOnly = parsed.value();
  std::swap(laterChannelsOnly.channels[0], laterChannelsOnly.channels[2]);
  std::swap(laterChannelsOnly.channels[1], laterChannelsOnly.channels[3]);
  model = before;
  const WarpStatus refused = applyWarpFile(model, laterChannelsOnly, 0b0011, nullptr);
  EXPECT_FALSE(refused.ok());
  EXPECT_NE(refused.message().find("none of the box's channels (CH 1, CH 2)"), std::string::npos)
      << refused.message();
  for (int ch = 0; ch < kChannelCount; ++ch) {
    EXPECT_TRUE(model.channel(ch) == before.channel(ch)) << ch;
  }
}

TEST_F(WarpFile, FailedSaveKeepsTheOldFile) {
  const fs::path path = folder_ / "kept.twf";
  // The pattern i × 7 makes any partial overwrite of the old file show up in the comparison below.
  std::vector<std::uint8_t> old(9440);
  for (std::size_t i = 0; i < old.size(); ++i) {
    old[i] = static_cast<std::uint8_t>(i * 7);
  }
  writeBytes(path, old);

  // Writes beyond 4 KiB fail, as on a full disk.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Exceeding RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. Ignoring it
  // turns the over-limit write into an error that saveWarpFile can report.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 4096;
  // 4096 is below the 9440 bytes a save writes, so the save must fail partway.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const WarpStatus status = saveWarpFile(connectedModel(), path);
  // Limit and handler are restored before any assertion, so a failure here cannot leak them into
  // later tests.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.message().find("kept.twf"), std::string::npos) << status.message();
  EXPECT_EQ(readBytes(path), old);
  // Only the original file remains, so the failed save removed its temporary file.
  EXPECT_EQ(filesInFolder(), std::vector<fs::path>{path});
}

TEST_F(WarpFile, SaveIntoAMissingFolderFailsCleanly) {
  const WarpStatus status = saveWarpFile(connectedModel(), folder_ / "no" / "such.twf");
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.message().find("such.twf"), std::string::npos);
  // A folder in the way of the target: the rename fails and the temporary file goes.
  fs::create_directory(folder_ / "taken.twf");
  fs::create_directory(folder_ / "taken.twf" / "inside");
  EXPECT_FALSE(saveWarpFile(connectedModel(), folder_ / "taken.twf").ok());
  EXPECT_TRUE(fs::is_directory(folder_ / "taken.twf" / "inside"));
  // The only entry left is the taken.twf folder itself.
  EXPECT_EQ(filesInFolder().size(), 1u);
}

}  // namespace
}  // namespace korvel2::warp
