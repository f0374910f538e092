// Channel selection and synchronisation through the window's controls, against a virtual box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <algorithm>
#include <bit>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "shell_test_support.h"
#include "warp/warp_model.h"

namespace korvel2::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kSelectChannel = 0x0003;
constexpr std::uint32_t kMarker = 0x0202;
constexpr std::uint32_t kRegisterWrite = 0x2001;

box::BoxConfig boxWith(const std::map<int, link::Resolution>& outputs) {
  box::BoxConfig config = box::BoxConfig::fourChannelPreset();
  for (int channel = 0; channel < 4; ++channel) {
    config.channels[channel].present = outputs.contains(channel);
    if (outputs.contains(channel)) {
      config.channels[channel].output = outputs.at(channel);
    }
  }
  return config;
}

std::set<int> enabledChannelButtons(const WindowOnBox& window) {
  std::set<int> enabled;
  const auto& group = window.control<QButtonGroup>("ChannelButtons");
  for (int channel = 0; channel < 4; ++channel) {
    if (group.button(channel)->isEnabled()) {
      enabled.insert(channel);
    }
  }
  return enabled;
}

struct SetupCase {
  const char* name;
  std::map<int, link::Resolution> outputs;
  unsigned mask;
  int current;
  std::set<int> enabledButtons;
  int downButton;  // -1: none
  const char* logged;
};

void PrintTo(const SetupCase& setupCase, std::ostream* out) {
  *out << setupCase.name;
}

class SetupChannelTest : public ::testing::TestWithParam<SetupCase> {};

TEST_P(SetupChannelTest, ThePresentChannelsGetButtonsAndTheLowestBecomesCurrent) {
  const SetupCase& c = GetParam();
  ProgramFolder folder;
  auto window = folder.openWindow(boxWith(c.outputs));
  window.connect();

  EXPECT_EQ(window->ChannelMask(), c.mask);
  EXPECT_EQ(window->ChannelCount(), std::popcount(c.mask));
  EXPECT_EQ(window->CurrentChannel(), c.current);
  EXPECT_EQ(enabledChannelButtons(window), c.enabledButtons);
  const auto& group = window.control<QButtonGroup>("ChannelButtons");
  EXPECT_EQ(group.checkedId(), c.downButton);
  for (int channel = 0; channel < 4; ++channel) {
    const bool present = (c.mask >> channel) & 1U;
    EXPECT_EQ(window->warpModel().channel(channel).OutputWidth,
              present ? c.outputs.at(channel).width : 0)
        << "a channel is laid out exactly when it is present, CH " << channel + 1;
  }
  const QString log = window.control<QPlainTextEdit>("TntMemo1").toPlainText();
  EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, SetupChannelTest,
    ::testing::Values(
        SetupCase{"Channels1And3", {{1, {1920, 1080}}, {3, {1280, 720}}}, 0b1010, 1, {1, 3}, 1, ""},
        SetupCase{"OnlyChannel0", {{0, {1920, 1080}}}, 0b0001, 0, {}, -1, ""},
        SetupCase{"NoChannelAtAll", {}, 0, 0, {}, -1, ""},
        SetupCase{"TooWideIsLeftOut",
                  {{0, {2000, 1080}}, {1, {1920, 1080}}, {2, {1984, 1232}}},
                  0b0110,
                  1,
                  {1, 2},
                  1,
                  "CH 1: output 2000x1080 cannot be laid out; the channel is left out"},
        SetupCase{"AloneAndTooTall", {{2, {1024, 1233}}}, 0, 0, {}, -1, "CH 3: output 1024x1233"}),
    [](const ::testing::TestParamInfo<SetupCase>& info) { return info.param.name; });

TEST(ChannelTest, ASwitchSelectsTheChannelThenStreamsItsTables) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.connect();

  window.switchTo(2);

  const auto reports = window.allReceived();
  ASSERT_EQ(reports.size(), 1u + 42u + 42u + 1u);
  EXPECT_EQ(reports[0].commandWord(), kSelectChannel);
  EXPECT_EQ(reports[0].bytes[link::offset::kChannel], 2);
  EXPECT_EQ(reports[0].bytes[link::offset::kParam1], 0) << "the warp page is the first page";
  for (std::size_t chunk = 0; chunk < 42; ++chunk) {
    EXPECT_EQ(reports[1 + chunk].commandWord(), 0x1001u);
    EXPECT_EQ(reports[43 + chunk].commandWord(), 0x1002u);
  }
  EXPECT_EQ(reports[85].commandWord(), 0x1003u);
  EXPECT_EQ(reports[85].bytes[link::offset::kChannel], 2);
  EXPECT_GE(reports[1].time - reports[0].time, 50ms);
  EXPECT_TRUE(window.control<QPlainTextEdit>("TntMemo1").toPlainText().endsWith("\nWrite Done!"));
  EXPECT_EQ(window->CurrentChannel(), 2);

  // The button of the current channel does nothing.
  window.clearReceived();
  window.control<QAbstractButton>("BtnCh3").click();
  EXPECT_TRUE(window.allReceived().empty());
}

// A switch while the last channel's tables are still on their way lets that transfer end
// first: each report of a transfer is built for the current channel, so switching halfway would
// send the rest from the other channel's tables and apply them to the other channel.
TEST(ChannelTest, ASwitchDuringATransferLetsItEndFirst) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.connect();

  window.control<QAbstractButton>("BtnCh2").click();
  ASSERT_TRUE(window->deviceLink().TransferBusy());
  window.switchTo(2);

  const auto reports = window.allReceived();
  ASSERT_EQ(reports.size(), 2u * (1u + 42u + 42u + 1u));
  for (int channel : {1, 2}) {
    const std::size_t start = (channel - 1) * 86u;
    EXPECT_EQ(reports[start].commandWord(), kSelectChannel);
    EXPECT_EQ(reports[start].bytes[link::offset::kChannel], channel);
    for (std::size_t chunk = 0; chunk < 42; ++chunk) {
      EXPECT_EQ(reports[start + 1 + chunk].bytes[link::offset::kChannel], 3 * chunk);
      EXPECT_EQ(reports[start + 43 + chunk].bytes[link::offset::kChannel], 3 * chunk);
    }
    EXPECT_EQ(reports[start + 85].commandWord(), 0x1003u);
    EXPECT_EQ(reports[start + 85].bytes[link::offset::kChannel], channel);
  }
}

// A reconnection: the link counts as connected at once, but the box's channels are set up only
// when its information arrives. Channel keys pressed in between must not pick a channel from the
// last connection's channels. They did: CH 3's key started a transfer, CH 4's key waited for it,
// the channels were set up inside that wait (CH 2 current, its button down), and the switch
// then went on to make CH 4 current behind the buttons.
TEST(ChannelTest, ChannelKeysWaitUntilAReconnectionHasSetUpTheChannels) {
  ProgramFolder folder;
  auto window = folder.openWindow(boxWith({{1, {1920, 1080}}, {2, {1920, 1080}}, {3, {1920, 1080}}}));
  window.connect();
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  auto& linkButton = window.control<QPushButton>("LinkBtn");
  linkButton.click();
  ASSERT_FALSE(window->Connected());
  ASSERT_TRUE(window.waitForRelease());

  linkButton.click();
  ASSERT_TRUE(window->Connected());
  ASSERT_FALSE(window.receivedAny(kSelectChannel)) << "the channels are not set up yet";
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QTest::keyClick(focus, Qt::Key_3, Qt::ControlModifier | Qt::AltModifier);
  QTest::keyClick(focus, Qt::Key_4, Qt::ControlModifier | Qt::AltModifier);
  ASSERT_TRUE(waitFor([&] {
    return window.receivedAny(kSelectChannel) && !window->deviceLink().TransferBusy();
  }));

  EXPECT_EQ(window->CurrentChannel(), 1);
  EXPECT_EQ(window.control<QButtonGroup>("ChannelButtons").checkedId(), 1);
}

TEST(ChannelTest, TheBoxLearnsThePageCountedAmongTheVisibleOnes) {
  for (const bool blendPages : {true, false}) {
    SCOPED_TRACE(blendPages ? "edge-blend pages shown" : "edge-blend pages hidden");
    box::BoxConfig config = box::BoxConfig::fourChannelPreset();
    config.edgeBlendCapability = blendPages ? 1 : 0;
    ProgramFolder folder;
    auto window = folder.openWindow(config);
    window.connect();
    window.control<QTabWidget>("PCMain").setCurrentIndex(TMainForm::kUniformityPage);
    window.clearReceived();

    window.switchTo(1);

    const auto selects = window.received(kSelectChannel);
    ASSERT_EQ(selects.size(), 1u);
    EXPECT_EQ(selects[0].bytes[link::offset::kParam1], blendPages ? 4 : 2);
  }
}

// A channel switch sends the marker and uniformity switches only where the new channel's
// setting differs from what the window showed; besides them it sends only the channel and
// its tables.
TEST(ChannelTest, ASwitchSendsTheMarkerAndUniformitySwitchesOnlyWhenTheyDiffer) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.connect();
  window.switchTo(1);
  // CH 2 gets the marker off and uniformity on; the marker box is out of the user's reach.
  auto& marker = window.control<QCheckBox>("CBMarker");
  marker.setEnabled(true);
  marker.click();
  marker.setEnabled(false);
  window.control<QCheckBox>("CBUniformityEnable").click();
  EXPECT_EQ(window->channelPicture(1).EdgeMarker, 0);
  EXPECT_EQ(window->channelPicture(1).UniEnable, 1);

  struct Step {
    int channel;
    std::vector<std::string> switches;
  };
  const std::vector<Step> steps = {
      {0, {"marker CH1 1", "uniformity CH1 0"}},
      {2, {}},
      {1, {"marker CH2 0", "uniformity CH2 1"}},
      {3, {"marker CH4 1", "uniformity CH4 0"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE("to CH " + std::to_string(step.channel + 1));
    window.clearReceived();
    window.switchTo(step.channel);
    std::vector<std::string> switches;
    std::size_t others = 0;
    for (const sim::ReceivedReport& report : window.allReceived()) {
      const std::string channel = "CH" + std::to_string(report.bytes[link::offset::kChannel] + 1);
      if (report.commandWord() == kMarker) {
        switches.push_back("marker " + channel + " " +
                           std::to_string(report.bytes[link::offset::kParam1]));
      } else if (report.commandWord() == kRegisterWrite) {
        const auto pairs = registerPairs(report);
        ASSERT_EQ(pairs.size(), 3u);
        ASSERT_EQ(pairs[1].address, 0x24);
        switches.push_back("uniformity " + channel + " " + std::to_string(pairs[1].value));
      } else {
        ++others;
      }
    }
    EXPECT_EQ(switches, step.switches);
    EXPECT_EQ(others, 1u + 85u);
  }
}

// The cursor visibility writes during channel set-up: a box of type 602 shows the cursor on
// the current channel only.
TEST(ChannelTest, BoxType602ShowsTheCursorOnTheCurrentChannelOnly) {
  struct Case {
    std::uint16_t boxType;
    std::vector<std::pair<int, int>> setupWrites;  // channel, register 0x40 value
    std::vector<std::pair<int, int>> switchWrites;
  };
  const std::vector<Case> cases = {
      {0, {{3, 0x8B}, {2, 0x8B}, {1, 0x8B}, {0, 0x8B}}, {}},
      {602, {{3, 0x8A}, {2, 0x8A}, {1, 0x8A}, {0, 0x8A}, {0, 0x8B}}, {{2, 0x8B}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("box type " + std::to_string(c.boxType));
    box::BoxConfig config = box::BoxConfig::fourChannelPreset();
    config.boxType = c.boxType;
    ProgramFolder folder;
    auto window = folder.openWindow(config);
    window.settle();
    const auto cursorVisibility = [&] {
      std::vector<std::pair<int, int>> writes;
      for (const sim::ReceivedReport& report : window.received(kRegisterWrite)) {
        const auto pairs = registerPairs(report);
        if (pairs.size() == 3 && pairs[1].address == 0x40) {
          writes.emplace_back(report.bytes[link::offset::kChannel], pairs[1].value);
        }
      }
      return writes;
    };

    window.control<QPushButton>("LinkBtn").click();
    ASSERT_TRUE(waitFor([&] { return window.receivedAny(kSelectChannel); }));
    EXPECT_EQ(cursorVisibility(), c.setupWrites);

    window.clearReceived();
    window.switchTo(2);
    EXPECT_EQ(cursorVisibility(), c.switchWrites);
    if (!c.switchWrites.empty()) {
      // The warp page's pattern, colour, position, visibility and marker move first.
      const auto reports = window.allReceived();
      ASSERT_GE(reports.size(), 6u);
      EXPECT_EQ(reports[4].commandWord(), kMarker);
      EXPECT_EQ(reports[5].commandWord(), kSelectChannel);
    }
  }
}

TEST(ChannelTest, AnOutputResolutionNoticeLaysOutTheCurrentChannelOnly) {
  struct Case {
    const char* name;
    int channel;
    link::Resolution size;
    const char* shown;  // ResInfo and STOutputRes afterwards
    int laidOutWidth;   // of the notice's channel afterwards
    std::size_t cursorWrites;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"current channel", 0, {1280, 720}, "1280x720", 1280, 2, ""},
      {"other channel", 2, {1024, 768}, "1920x1080", 1920, 0, ""},
      {"beyond the tables",
       0,
       {2048, 1080},
       "1920x1080",
       1920,
       0,
       "CH 1: output 2048x1080 cannot be laid out; the grid stays as it was"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramFolder folder;
    auto window = folder.openWindow();
    window.connect();
    // Somewhere else than the first point, in another mode than 2x2.
    window.control<QAbstractButton>("WP5x5Btn").click();
    window.control<QAbstractButton>("BtnCursorRight").click();
    window.clearReceived();

    window.box->setOutputResolution(c.channel, c.size);
    window.box->sendResolutionNotice(link::ReplyCode::OutputResolutionChanged, c.channel);
    ASSERT_TRUE(
        waitFor([&] { return window->deviceLink().OutputResolution()[c.channel] == c.size; }));

    EXPECT_EQ(window.control<QLabel>("ResInfo").text(), c.shown);
    EXPECT_EQ(window.control<QLabel>("STOutputRes").text(), c.shown);
    const warp::ChannelWarp& warp = window->warpModel().channel(c.channel);
    EXPECT_EQ(warp.OutputWidth, c.laidOutWidth);
    EXPECT_TRUE(window.control<QPlainTextEdit>("TntMemo1").toPlainText().contains(c.logged));
    const auto writes = window.received(kRegisterWrite);
    ASSERT_EQ(writes.size(), c.cursorWrites);
    if (c.cursorWrites != 0) {
      EXPECT_EQ(warp.GridMode, 0);
      EXPECT_TRUE(window.control<QAbstractButton>("WP2x2Btn").isChecked());
      EXPECT_EQ(registerPairs(writes[0]), box::registers::cursorPosition(0, 0));
      EXPECT_EQ(registerPairs(writes[1]), box::registers::cursorVisibility(true));
    }
  }
}

// The blend-zone marker goes off on every channel that showed it: on a box of type 602 a channel
// switch on a blend page shows the page, marker and all, on the new channel too. Leaving the
// blend pages switches the marker off on each such channel once; so does Disconnect, before it
// returns the box to its plain state.
TEST(ChannelTest, TheBlendMarkerGoesOffOnEveryChannelThatShowedIt) {
  box::BoxConfig config = box::BoxConfig::fourChannelPreset();
  config.boxType = 602;
  ProgramFolder folder;
  auto window = folder.openWindow(config);
  window.connect();
  auto& pages = window.control<QTabWidget>("PCMain");
  const auto markers = [&](const std::vector<sim::ReceivedReport>& reports) {
    std::vector<std::string> sent;
    for (const sim::ReceivedReport& report : reports) {
      if (report.commandWord() == kMarker) {
        sent.push_back("CH" + std::to_string(report.bytes[link::offset::kChannel] + 1) + " " +
                       std::to_string(report.bytes[link::offset::kParam1]));
      }
    }
    return sent;
  };

  pages.setCurrentIndex(TMainForm::kEdgeBlend1Page);
  window.switchTo(2);
  pages.setCurrentIndex(TMainForm::kEdgeBlend2Page);
  EXPECT_EQ(markers(window.allReceived()), (std::vector<std::string>{"CH1 1", "CH3 1", "CH3 1"}));
  window.clearReceived();
  pages.setCurrentIndex(TMainForm::kVideoWallPage);
  auto sent = markers(window.allReceived());
  std::sort(sent.begin(), sent.end());
  EXPECT_EQ(sent, (std::vector<std::string>{"CH1 0", "CH3 0"}));

  window.clearReceived();
  pages.setCurrentIndex(TMainForm::kUniformityPage);
  EXPECT_EQ(markers(window.allReceived()), std::vector<std::string>{"CH3 0"})
      << "the page's own switch, for the current channel only";

  pages.setCurrentIndex(TMainForm::kEdgeBlend1Page);
  window.switchTo(1);
  window.clearReceived();
  window.control<QPushButton>("LinkBtn").click();
  ASSERT_TRUE(window.waitForRelease());
  const auto reports = window.allReceived();
  sent = markers(reports);
  std::sort(sent.begin(), sent.end());
  EXPECT_EQ(sent, (std::vector<std::string>{"CH2 0", "CH3 0"}));
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports[0].commandWord(), kMarker);
  EXPECT_EQ(reports[1].commandWord(), kMarker);
  EXPECT_EQ(reports[2].commandWord(), kRegisterWrite) << "then the plain state";
}

// The pan bars allow 0..zoom from the start: at zoom 0 no pan step can be taken, so no channel
// holds a pan that its bar, fitted to another channel's zoom, could not show later.
TEST(ChannelTest, APanBarAllowsNoStepBeyondTheZoomFromTheStart) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.connect();
  window.switchTo(1);
  auto& pan = window.control<QScrollBar>("SBVPan");

  QTest::keyClick(&pan, Qt::Key_End);

  EXPECT_EQ(pan.maximum(), 0);
  EXPECT_EQ(pan.value(), 0);
  EXPECT_EQ(window->channelPicture(1).VPan, 0);
}

TEST(ChannelTest, AWidthOfZeroShowsZeroAtTheLowestNotch) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.connect();
  auto& width = window.control<QScrollBar>("SBEdgeLeft");
  const auto& text = window.control<QLabel>("STEdgeLeftVal");
  EXPECT_EQ(width.value(), 49);
  EXPECT_EQ(text.text(), "0");

  width.setValue(300);
  window.switchTo(1);
  EXPECT_EQ(width.value(), 49);
  EXPECT_EQ(text.text(), "0");
  EXPECT_EQ(window->channelPicture(1).EdgeLeft, 0);

  window.switchTo(0);
  EXPECT_EQ(text.text(), "300");
  width.setValue(49);
  EXPECT_EQ(text.text(), "0");
  EXPECT_EQ(window->channelPicture(0).EdgeLeft, 0);
}

}  // namespace
}  // namespace korvel2::testing
