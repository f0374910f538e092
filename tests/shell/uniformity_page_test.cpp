// The uniformity page at work against the virtual box: the node cursor wraps at the ends of
// its rows and columns and the box's marker follows it, a node is applied (auto update) or
// loaded (manual) as the cursor reaches it, Update sends the packed node, Reset starts the
// channel's grid over, and no output size lets the cursor leave the tables.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "adjust/uniformity_cursor.h"
#include "shell_test_support.h"
#include "warp/warp_model.h"

namespace korvel2::testing {
namespace {

constexpr std::uint32_t kRegisterWrite = 0x2001;
constexpr std::uint32_t kResetUniformity = 0x0301;

box::BoxConfig boxWithOutput(link::Resolution output) {
  box::BoxConfig config = box::BoxConfig::fourChannelPreset();
  for (box::ChannelSetup& channel : config.channels) {
    channel.output = output;
  }
  return config;
}

// The window connected, on CH 2, showing the uniformity page; nothing received yet.
void openUniformityPage(const WindowOnBox& window) {
  window.connect();
  window.switchTo(1);
  window.control<QTabWidget>("PCMain").setCurrentIndex(TMainForm::kUniformityPage);
  window.clearReceived();
}

void click(const WindowOnBox& window, const char* button) {
  window.control<QAbstractButton>(button).click();
}

// What the box shows and keeps of CH 2's uniformity.
struct BoxNode {
  int markerX = 0;
  int markerY = 0;
  int gain = 0;
  int offset = 0;
};

// Read once the link has settled: what the window sent has reached the box.
BoxNode boxNode(const WindowOnBox& window, int node) {
  window.settleLink();
  BoxNode seen;
  window.box->inspect([&](const box::BoxProtocol& box) {
    const box::ChannelState& channel = box.channel(1);
    seen = {channel.cursorX(), channel.cursorY(), channel.uniformityGain.at(node),
            channel.uniformityBias.at(node)};
  });
  return seen;
}

adjust::UniformityNode cursorOf(const TMainForm& window) {
  const adjust::ChannelPicture& picture = window.channelPicture(window.CurrentChannel());
  return {picture.UniCursorX, picture.UniCursorY};
}

void setAutoUpdate(const WindowOnBox& window, bool on) {
  auto& box = window.control<QCheckBox>("CBUniformityAutoUpdate");
  if (box.isChecked() != on) {
    box.click();
  }
}

// On a 1920 x 1080 output the last column is 30 and the last row 17; every move sends the
// marker only, while the track bars load the node reached.
TEST(UniformityPageTest, TheCursorWrapsAtBothEndsAndTheMarkerFollows) {
  struct Step {
    const char* button;
    adjust::UniformityNode reached;
    int markerX, markerY;
  };
  const std::vector<Step> steps = {
      {"BtnUniCurLeft", {30, 0}, 1904, 0},  {"BtnUniCurRight", {0, 0}, 0, 0},
      {"BtnUniCurCurUp", {0, 17}, 0, 1056}, {"BtnUniCurLeft", {30, 17}, 1904, 1056},
      {"BtnUniCurDown", {30, 0}, 1904, 0},  {"BtnUniCurDown", {30, 1}, 1904, 56},
      {"BtnUniCurRight", {0, 1}, 0, 56},    {"BtnUniCurRight", {1, 1}, 56, 56},
  };
  ProgramFolder folder;
  auto window = folder.openWindow();
  openUniformityPage(window);
  setAutoUpdate(window, false);

  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.button) + " to " + std::to_string(step.reached.column) + "," +
                 std::to_string(step.reached.row));
    window.clearReceived();
    click(window, step.button);
    EXPECT_EQ(cursorOf(*window), step.reached);
    const BoxNode seen = boxNode(window, 0);
    EXPECT_EQ(seen.markerX, step.markerX);
    EXPECT_EQ(seen.markerY, step.markerY);
    EXPECT_EQ(window.allReceived().size(), 1u) << "the marker and nothing else";
  }
}

TEST(UniformityPageTest, AutoUpdateAppliesTheTrackBarsAndManualModeLoadsTheNode) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  openUniformityPage(window);
  auto& gain = window.control<QSlider>("UniGainValue");
  auto& offset = window.control<QSlider>("UniOffsetValue");

  // Auto update (the default): the marker moves first, then the node reached takes the values.
  gain.setValue(9000);
  offset.setValue(-5);
  click(window, "BtnUniCurRight");
  const auto writes = window.received(kRegisterWrite);
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(registerPairs(writes[0]).at(1).address, 0x42) << "the marker";
  EXPECT_EQ(registerPairs(writes[1]).at(1).address, 0x24) << "the node";
  const BoxNode node1 = boxNode(window, 1);
  EXPECT_EQ(node1.gain, 9000);
  EXPECT_EQ(node1.offset, -5);
  EXPECT_EQ(window->channelPicture(1).UniLastGain, 9000);
  EXPECT_EQ(window->channelPicture(1).UniLastOffset, -5);

  // Manual: the track bars show the node reached; only the marker goes to the box.
  setAutoUpdate(window, false);
  gain.setValue(100);
  offset.setValue(7);
  window.clearReceived();
  click(window, "BtnUniCurLeft");
  EXPECT_EQ(gain.value(), 8191);
  EXPECT_EQ(offset.value(), 0);
  EXPECT_EQ(window.control<QLabel>("STUnGainVal").text(), "1.000000");
  click(window, "BtnUniCurRight");
  EXPECT_EQ(gain.value(), 9000);
  EXPECT_EQ(offset.value(), -5);
  EXPECT_EQ(window.received(kRegisterWrite).size(), 2u);
  EXPECT_EQ(boxNode(window, 0).gain, 8191) << "node 0 was only passed over";
  EXPECT_EQ(window->channelPicture(1).UniLastGain, 9000);
}

TEST(UniformityPageTest, UpdateSendsThePackedNodeUnderTheCursor) {
  using Pair = box::RegisterPair;
  struct Case {
    const char* name;
    link::Resolution output;
    std::vector<const char*> moves;  // in manual mode
    int gain, offset;
    bool enabled;
    std::vector<Pair> pairs;
  };
  const std::vector<Case> cases = {
      {"unity at node 0,0",
       {1920, 1080},
       {},
       8191,
       0,
       false,
       {{0x00, 1},
        {0x24, 2},
        {0x25, 0},
        {0x25, 0},
        {0x26, 0x00},
        {0x26, 0x00},
        {0x26, 0x00},
        {0x26, 0xC0},
        {0x26, 0xFF},
        {0x26, 0xF7},
        {0x26, 0xFF},
        {0x26, 0xFD},
        {0x26, 0x7F},
        {0x24, 0},
        {0x00, 0}}},
      {"node 31,19 with the correction on",
       {1984, 1216},
       {"BtnUniCurLeft", "BtnUniCurCurUp"},
       0,
       -1,
       true,
       {{0x00, 1},
        {0x24, 2},
        {0x25, 0x7F},
        {0x25, 0x02},
        {0x26, 0xFF},
        {0x26, 0xFF},
        {0x26, 0xFF},
        {0x26, 0x3F},
        {0x26, 0x00},
        {0x26, 0x00},
        {0x26, 0x00},
        {0x26, 0x00},
        {0x26, 0x00},
        {0x24, 1},
        {0x00, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramFolder folder;
    auto window = folder.openWindow(boxWithOutput(c.output));
    openUniformityPage(window);
    setAutoUpdate(window, false);
    if (c.enabled) {
      window.control<QCheckBox>("CBUniformityEnable").click();
    }
    for (const char* move : c.moves) {
      click(window, move);
    }
    window.control<QSlider>("UniGainValue").setValue(c.gain);
    window.control<QSlider>("UniOffsetValue").setValue(c.offset);
    window.clearReceived();

    click(window, "BtnUniformityUpdate");

    const auto writes = window.received(kRegisterWrite);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].bytes[link::offset::kChannel], 1);
    const auto pairs = registerPairs(writes[0]);
    ASSERT_EQ(pairs.size(), c.pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      EXPECT_EQ(pairs[i].address, c.pairs[i].address) << "pair " << i;
      EXPECT_EQ(pairs[i].value, c.pairs[i].value) << "pair " << i;
    }
    const adjust::UniformityNode cursor = cursorOf(*window);
    const int node = cursor.row * 32 + cursor.column;
    EXPECT_EQ(boxNode(window, node).gain, c.gain);
    EXPECT_EQ(boxNode(window, node).offset, c.offset);
    EXPECT_EQ(window->channelPicture(1).UniLastGain, c.gain);
    EXPECT_EQ(window->channelPicture(1).UniLastOffset, c.offset);
  }
}

TEST(UniformityPageTest, ResetStartsTheChannelsGridOverAndKeepsTheCursor) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  openUniformityPage(window);
  auto& gain = window.control<QSlider>("UniGainValue");
  auto& offset = window.control<QSlider>("UniOffsetValue");
  gain.setValue(20);
  offset.setValue(300);
  click(window, "BtnUniCurDown");  // applies 20 / 300 to node 0,1
  window.clearReceived();

  // The reset asks first, No the default: No (and Return) send nothing and change nothing.
  for (const bool returnKey : {false, true}) {
    bool noIsDefault = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->objectName(), "ResetUniformityQuestion");
      noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
      if (returnKey) {
        QTest::keyClick(box, Qt::Key_Return);
      } else {
        box->button(QMessageBox::No)->click();
      }
    });
    click(window, "BtnResetUniformity");
    EXPECT_TRUE(noIsDefault);
    EXPECT_TRUE(window.allReceived().empty());
    EXPECT_EQ(boxNode(window, 32).gain, 20);
  }

  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::Yes)->click();
  });
  click(window, "BtnResetUniformity");

  const auto resets = window.received(kResetUniformity);
  ASSERT_EQ(resets.size(), 1u);
  EXPECT_EQ(resets[0].bytes[link::offset::kChannel], 1);
  EXPECT_EQ(window.allReceived().size(), 1u);
  EXPECT_EQ(gain.value(), 8191);
  EXPECT_EQ(offset.value(), 0);
  EXPECT_EQ(window.control<QLabel>("STUnOffsetVal").text(), "0");
  EXPECT_EQ(cursorOf(*window), (adjust::UniformityNode{0, 1}));
  EXPECT_EQ(window->channelPicture(1).UniLastGain, 20) << "the last applied values stay";
  // The node applied before starts over too: loading it shows unity gain and no offset.
  setAutoUpdate(window, false);
  click(window, "BtnUniCurCurUp");
  click(window, "BtnUniCurDown");
  EXPECT_EQ(gain.value(), 8191);
  EXPECT_EQ(offset.value(), 0);
}

// Outputs taller than 1216 pixels would put the last row at 20 and past the grid the program
// keeps; the cursor stops at row 19. A smaller output announced later pulls a cursor that was
// beyond it back onto it before it moves.
TEST(UniformityPageTest, TheCursorNeverLeavesTheGridWhateverTheOutput) {
  ProgramFolder folder;
  auto window = folder.openWindow(boxWithOutput({1984, 1232}));
  openUniformityPage(window);

  click(window, "BtnUniCurCurUp");
  EXPECT_EQ(cursorOf(*window), (adjust::UniformityNode{0, 19}));
  click(window, "BtnUniCurDown");
  EXPECT_EQ(cursorOf(*window), (adjust::UniformityNode{0, 0}));
  click(window, "BtnUniCurLeft");
  click(window, "BtnUniCurCurUp");
  EXPECT_EQ(cursorOf(*window), (adjust::UniformityNode{31, 19}));
  // Auto update is on: every step applies a node, and none of them fails.
  for (const char* button :
       {"BtnUniCurRight", "BtnUniCurDown", "BtnUniCurLeft", "BtnUniCurCurUp"}) {
    for (int press = 0; press < 40; ++press) {
      click(window, button);
      const adjust::UniformityNode cursor = cursorOf(*window);
      ASSERT_LE(cursor.column, 31);
      ASSERT_LE(cursor.row, 19);
    }
  }

  // The output shrinks under a cursor at 31,19.
  window.box->setOutputResolution(1, {1280, 720});
  window.box->sendResolutionNotice(link::ReplyCode::OutputResolutionChanged, 1);
  ASSERT_TRUE(waitFor([&] { return window->warpModel().channel(1).OutputWidth == 1280; }));
  EXPECT_EQ(cursorOf(*window), (adjust::UniformityNode{31, 19}));
  click(window, "BtnUniCurRight");  // from 20,12, the last node of the smaller output
  EXPECT_EQ(cursorOf(*window), (adjust::UniformityNode{0, 12}));
  window.clearReceived();
  click(window, "BtnUniformityUpdate");
  const auto pairs = registerPairs(window.received(kRegisterWrite).at(0));
  EXPECT_EQ(pairs.at(2).value, 0x80);  // node index 12 x 32 = 0x180, low byte first
  EXPECT_EQ(pairs.at(3).value, 0x01);
}

TEST(UniformityPageTest, TheCursorStepsWithinTheGridOfEveryOutput) {
  struct Case {
    int width, height;
    adjust::UniformityNode from;
    adjust::CursorStep step;
    adjust::UniformityNode reached;
  };
  using S = adjust::CursorStep;
  const std::vector<Case> cases = {
      {1920, 1080, {30, 0}, S::Right, {0, 0}},   {1920, 1080, {0, 0}, S::Left, {30, 0}},
      {1920, 1080, {0, 0}, S::Up, {0, 17}},      {1920, 1080, {0, 17}, S::Down, {0, 0}},
      {1984, 1216, {31, 19}, S::Right, {0, 19}}, {1984, 1232, {0, 0}, S::Up, {0, 19}},
      {1280, 720, {30, 17}, S::Right, {0, 12}},  {1280, 720, {30, 17}, S::Left, {19, 12}},
      {0, 0, {0, 0}, S::Left, {0, 0}},           {64, 64, {0, 0}, S::Right, {1, 0}},
      {65, 64, {1, 0}, S::Right, {2, 0}},        {4096, 4096, {31, 19}, S::Down, {31, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(adjust::stepUniformityCursor(c.from, c.step, c.width, c.height), c.reached)
        << c.width << "x" << c.height << " from " << c.from.column << "," << c.from.row;
  }
}

}  // namespace
}  // namespace korvel2::testing
