// The korvel2-render command-line tool, run as a user runs it; its PNG is read back and
// compared with the renderer's picture of the tables korvel2-tables would export.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tool_test.h"
#include "view/channel_renderer.h"
#include "warp/warp_file.h"
#include "warp/warp_model.h"

namespace korvel2::view {
namespace {

namespace fs = std::filesystem;

using korvel2::testing::readText;

// The fixture runs the binary at KORVEL2_RENDER_PATH. folder_, run, stderr_ and the expect helpers
// come from ToolTest.
class RenderTool : public korvel2::testing::ToolTest {
 protected:
  RenderTool() : ToolTest(KORVEL2_RENDER_PATH) {}
};

// Channel 1 at 1280 x 720 with a keystone, channel 2 with a bent grid.
warp::WarpModel editedModel() {
  warp::WarpModel model;
  for (int ch = 0; ch < warp::kChannelCount; ++ch) {
    // Channel 1 gets 1280x720 and the other channels 1920x1080; the tool renders at the size the
    // file gives each channel.
    EXPECT_TRUE(model.SetOutputResolution(ch, ch == 1 ? 1280 : 1920, ch == 1 ? 720 : 1080).ok());
  }
  // RenewGrid follows each channel's edit before saving: the corner move on channel 1, and the
  // grid mode change plus one moved grid point on channel 2.
  model.channel(1).WarpCornerOffset[3] = {-80, -40};
  model.RenewGrid(1);
  model.SetGridMode(2, 1);
  model.channel(2).GridOffset[8][8] = {64, 0};
  model.RenewGrid(2);
  return model;
}

TEST_F(RenderTool, WritesTheRenderedOutputOfTheLoadedTables) {
  const fs::path file = folder_ / "wall.twf";
  ASSERT_TRUE(warp::saveWarpFile(editedModel(), file).ok());
  // The file is read back, so the expected pictures are built from what the file holds and not
  // from the in-memory model.
  const auto contents = warp::readWarpFile(file);
  ASSERT_TRUE(contents.ok());

  struct Case {
    int channel;  // the index; the tool is given channel + 1
    std::string option;
    SourcePicture source;
    std::uint8_t pattern;
  };
  const Case cases[] = {
      {1, "", SourcePicture::TestCard, 0},
      {2, " --pattern grid", SourcePicture::Grid, 0},
      {2, " --pattern=white", SourcePicture::TestCard, 0x77},
  };
  for (const Case& test : cases) {
    const fs::path out = folder_ / ("ch" + std::to_string(test.channel) + ".png");
    // The arguments are the file, the one-based channel, the PNG path, then any option. Exit code
    // 0 is expected, and stderr is printed if it fails.
    ASSERT_EQ(
        run(file.string() + " " + std::to_string(test.channel + 1) + " " + out.string() +
            test.option),
        0)
        << stderr_;

    // What the renderer draws for the tables a load builds.
    warp::WarpModel loaded;
    // The mask selects one channel of the file: channel 2 gives 1u << 2 = 4, so only that
    // channel's settings are applied before the tables are taken.
    ASSERT_TRUE(warp::applyWarpFile(loaded, contents.value(), 1u << test.channel, nullptr).ok());
    const warp::ChannelWarp& channel = loaded.channel(test.channel);
    ChannelOutput output =
        defaultChannelOutput(test.channel, channel.OutputWidth, channel.OutputHeight);
    // The tool renders the loaded tables as applied, so the expected output copies them in with
    // tablesApplied set.
    output.tablesApplied = true;
    output.xTable = loaded.XTable;
    output.yTable = loaded.YTable;
    // "--pattern=white" keeps the test card as the source and sets pattern code 0x77, while "grid"
    // changes the source picture instead.
    output.patternCode = test.pattern;
    const Picture expected = ChannelRenderer().render(output, {test.source, 1.0});

    const QImage image(QString::fromStdString(out.string()));
    ASSERT_FALSE(image.isNull()) << test.option;
    // RGB32 gives 32-bit scanlines that are compared directly with the renderer's rows.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(rgb.width(), expected.width);
    ASSERT_EQ(rgb.height(), expected.height);
    int differences = 0;
    for (int y = 0; y < rgb.height(); ++y) {
      const auto* line = reinterpret_cast<const Pixel*>(rgb.constScanLine(y));
      // Each row adds at most one to the count, so the message reports rows that differ rather
      // than pixels.
      differences += static_cast<int>(
          std::mismatch(line, line + rgb.width(), expected.row(y)).first != line + rgb.width());
    }
    EXPECT_EQ(differences, 0) << "rows that differ, channel " << test.channel << test.option;
  }
}

TEST_F(RenderTool, FailuresWriteNothing) {
  warp::WarpModel saved;
  ASSERT_TRUE(saved.SetOutputResolution(0, 1920, 1080).ok());
  saved.SetGridMode(0, 6);
  saved.channel(0).GridOffset[1][1] = {-120, 0};  // onto its left neighbour: no tables
  const fs::path file = folder_ / "broken.twf";
  ASSERT_TRUE(warp::saveWarpFile(saved, file).ok());
  const fs::path notWarp = folder_ / "notes.twf";
  std::ofstream(notWarp) << "not a warp file";

  const fs::path out = folder_ / "out.png";
  // Each case pairs a command line with its expected exit code: 1 for a file that cannot be used
  // or a build that fails, 2 for bad arguments. The helper also checks that out.png is never
  // written.
  const korvel2::testing::RefusedRun cases[] = {
      {file.string() + " 1 " + out.string(), 1},     // the build fails
      {file.string() + " 2 " + out.string(), 1},     // a channel the file never laid out
      {notWarp.string() + " 1 " + out.string(), 1},  // not a warp settings file
      {(folder_ / "missing.twf").string() + " 1 " + out.string(), 1},
      {file.string() + " 0 " + out.string(), 2},     // channels are 1..4
      {file.string() + " 5 " + out.string(), 2},
      {file.string() + " 1 " + out.string() + " --pattern red", 2},
      {file.string() + " 1 " + out.string() + " --pattern", 2},
      {file.string() + " 1 " + out.string() + " --scale 2", 2},
      {file.string() + " 1", 2},
  };
  expectRefusedWithoutWriting(cases, out);
}

TEST_F(RenderTool, WritesToStandardOutputAndThroughDevices) {
  warp::WarpModel saved;
  ASSERT_TRUE(saved.SetOutputResolution(3, 640, 480).ok());
  const fs::path file = folder_ / "ch4.twf";
  ASSERT_TRUE(warp::saveWarpFile(saved, file).ok());
  // Channel 4 is the only channel the saved model sizes, at 640x480. The same render, with the
  // grid option, is checked wherever the helper sends its output.
  expectSameOutputAnywhere(file.string() + " 4", " --pattern grid");
}

TEST_F(RenderTool, AnswersVersionAndRefusesUnknownOptions) {
  expectVersionAndUnknownOption("korvel2-render");
}

}  // namespace
}  // namespace korvel2::view
