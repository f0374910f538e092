// The korvel2-tables command-line tool, run as installers run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tool_test.h"
#include "warp/warp_file.h"
#include "warp_test_support.h"

namespace korvel2::warp {
namespace {

namespace fs = std::filesystem;

using korvel2::testing::readText;

class TablesTool : public korvel2::testing::ToolTest {
 protected:
  TablesTool() : ToolTest(KORVEL2_TABLES_PATH) {}
};

TEST_F(TablesTool, ExportsTheTablesTheLoadBuilds) {
  WarpModel saved;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    ASSERT_TRUE(saved.SetOutputResolution(ch, 1920, 1080).ok());
  }
  saved.SetGridMode(2, 1);
  saved.channel(2).GridOffset[8][8] = {64, 0};
  const fs::path file = folder_ / "wall.twf";
  ASSERT_TRUE(saveWarpFile(saved, file).ok());

  const fs::path out = folder_ / "ch3.bin";
  ASSERT_EQ(run(file.string() + " 3 " + out.string()), 0) << stderr_;  // CH 3, index 2
  const std::string bytes = readText(out);
  ASSERT_EQ(bytes.size(), 39000u);

  WarpModel loaded;
  ASSERT_TRUE(applyWarpFile(loaded, warpFileFromModel(saved), 1u << 2, nullptr).ok());
  EXPECT_EQ(
      bytes.compare(0, 19500, reinterpret_cast<const char*>(loaded.xTableBytes().data()), 19500),
      0);
  EXPECT_EQ(bytes.compare(19500, 19500, reinterpret_cast<const char*>(loaded.yTableBytes().data()),
                          19500),
            0);
  // The centre point's offset reaches the exported tables.
  EXPECT_NE(loaded.XTable[tableIndex(64, 34)], 64 * 256);
}

TEST_F(TablesTool, FailuresWriteNothing) {
  WarpModel saved;
  ASSERT_TRUE(saved.SetOutputResolution(0, 1920, 1080).ok());
  saved.SetGridMode(0, 6);
  saved.channel(0).GridOffset[1][1] = {-120, 0};  // onto its left neighbour: no tables
  const fs::path file = folder_ / "broken.twf";
  ASSERT_TRUE(saveWarpFile(saved, file).ok());
  const fs::path notWarp = folder_ / "notes.twf";
  std::ofstream(notWarp) << "not a warp file";

  const fs::path out = folder_ / "out.bin";
  const korvel2::testing::RefusedRun cases[] = {
      {file.string() + " 1 " + out.string(), 1},     // the build fails
      {file.string() + " 2 " + out.string(), 1},     // a channel the file never laid out
      {notWarp.string() + " 1 " + out.string(), 1},  // not a warp settings file
      {(folder_ / "missing.twf").string() + " 1 " + out.string(), 1},
      {file.string() + " 0 " + out.string(), 2},     // channels are 1..4
      {file.string() + " 5 " + out.string(), 2},
      {file.string() + " x " + out.string(), 2},
      {file.string() + " 1", 2},
      {file.string() + " 1 " + out.string() + " --scale 2", 2},
  };
  expectRefusedWithoutWriting(cases, out);
}

TEST_F(TablesTool, WritesToStandardOutputAndThroughDevices) {
  WarpModel saved;
  ASSERT_TRUE(saved.SetOutputResolution(3, 1280, 720).ok());
  const fs::path file = folder_ / "ch4.twf";
  ASSERT_TRUE(saveWarpFile(saved, file).ok());

  expectSameOutputAnywhere(file.string() + " 4", "");
  // A device that takes nothing is reported and stays the device it was.
  EXPECT_EQ(run(file.string() + " 4 /dev/full"), 1);
  EXPECT_NE(stderr_.find("No space left on device"), std::string::npos) << stderr_;
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  // A folder is refused and left as it was.
  fs::create_directory(folder_ / "out");
  EXPECT_EQ(run(file.string() + " 4 " + (folder_ / "out").string()), 1);
  EXPECT_TRUE(fs::is_empty(folder_ / "out"));
}

TEST_F(TablesTool, AnswersVersionAndRefusesUnknownOptions) {
  expectVersionAndUnknownOption("korvel2-tables");
}

}  // namespace
}  // namespace korvel2::warp
