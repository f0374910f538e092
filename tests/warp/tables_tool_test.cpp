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

  const fs::path out = folder_ / "ch2.bin";
  ASSERT_EQ(run(file.string() + " 2 " + out.string()), 0) << stderr_;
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
      {file.string() + " 0 " + out.string(), 1},     // the build fails
      {file.string() + " 1 " + out.string(), 1},     // a channel the file never laid out
      {notWarp.string() + " 0 " + out.string(), 1},  // not a warp settings file
      {(folder_ / "missing.twf").string() + " 0 " + out.string(), 1},
      {file.string() + " 4 " + out.string(), 2},
      {file.string() + " x " + out.string(), 2},
      {file.string() + " 0", 2},
  };
  expectRefusedWithoutWriting(cases, out);
}

}  // namespace
}  // namespace korvel2::warp
