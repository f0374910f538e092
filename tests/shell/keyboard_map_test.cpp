// The keyboard map through the real window against the virtual box: key presses (with their
// modifier keys, as QTest presses them) go to the focused control of the shown window, and the
// tests look at what the box received and what the focused control got.

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QSignalSpy>
#include <QSlider>
#include <map>
#include <string>
#include <vector>

#include "controllers/keyboard_controller.h"
#include "shell_test_support.h"
#include "value_texts.h"
#include "warp/warp_model.h"

namespace korvel2::testing {
namespace {

constexpr std::uint32_t kParameterCommand = 0x3001;
constexpr std::uint32_t kAllReset = 0x0102;
constexpr std::uint32_t kSelectChannel = 0x0003;
constexpr std::uint32_t kApplyWarpTables = 0x1003;
constexpr std::uint32_t kRegisterWrite = 0x2001;

// Counts the key presses of each key that reach a control, which shows whether the map consumed
// them: the application's filters (the map among them) see a key before the control's own.
class KeysReaching : public QObject {
 public:
  explicit KeysReaching(QWidget& control) : m_control(control) { control.installEventFilter(this); }
  ~KeysReaching() override { m_control.removeEventFilter(this); }

  int count(int key) const {
    const auto found = m_presses.find(key);
    return found == m_presses.end() ? 0 : found->second;
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      ++m_presses[static_cast<QKeyEvent*>(event)->key()];
    }
    return false;
  }

 private:
  QWidget& m_control;
  std::map<int, int> m_presses;
};

// A key pressed and released on the focused control, its modifier keys pressed first.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
}

// A repeated key-down of a held key.
void pressRepeated(int key) {
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QTest::simulateEvent(focus, true, key, Qt::NoModifier, QString(), true);
}

void showActive(const WindowOnBox& window) {
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
}

// `page` in front with `focus` holding the focus, and nothing received yet.
void showPage(const WindowOnBox& window, TMainForm::PageIndex page, const char* focus) {
  window.control<QTabWidget>("PCMain").setCurrentIndex(page);
  window.control(focus).setFocus();
  ASSERT_EQ(QApplication::focusWidget(), &window.control(focus));
  window.clearReceived();
}

// The window on screen, connected, on CH 2 (so a key acting on channel 0 by mistake shows).
void connectOnScreen(const WindowOnBox& window) {
  window.connect();
  window.switchTo(1);
  showActive(window);
}

bool waitForTransferEnd(const WindowOnBox& window) {
  return waitFor([&] { return !window->deviceLink().TransferBusy(); });
}

std::string parameterText(const sim::ReceivedReport& report) {
  const auto* text = reinterpret_cast<const char*>(report.bytes.data()) + link::offset::kPayload;
  return std::string(text + 3, text + 10);
}

const warp::ChannelWarp& warpOf(const WindowOnBox& window, int channel) {
  return window->warpModel().channel(channel);
}

// What the box holds for `channel` once the link has settled.
const box::ChannelState boxChannel(const WindowOnBox& window, int channel) {
  window.settleLink();
  box::ChannelState state;
  window.box->inspect([&](const box::BoxProtocol& box) { state = box.channel(channel); });
  return state;
}

TEST(KeyboardMapTest, WithoutABoxEveryKeyReachesTheFocusedControl) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.settle();
  showActive(window);
  auto& step = window.control<QSlider>("TBAdjustStep");
  showPage(window, TMainForm::kWarpAdjustPage, "TBAdjustStep");
  const KeysReaching warpKeys(step);

  press(Qt::Key_Right);
  press(Qt::Key_P);
  press(Qt::Key_M);
  press(Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
  press(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);

  EXPECT_EQ(step.value(), 9) << "the step slider took the arrow";
  for (const int key : {Qt::Key_Right, Qt::Key_P, Qt::Key_M, Qt::Key_2, Qt::Key_A}) {
    EXPECT_EQ(warpKeys.count(key), 1) << "key " << key;
  }
  EXPECT_EQ(warpOf(window, 0).GridMode, 0);
  EXPECT_EQ(warpOf(window, 0).PatternIndex, 0);

  auto& gain = window.control<QSlider>("UniGainValue");
  showPage(window, TMainForm::kUniformityPage, "UniGainValue");
  press(Qt::Key_Left);
  EXPECT_EQ(gain.value(), 8190) << "the gain track bar took the arrow";
  EXPECT_EQ(window.box->reportsReceived(), 0u);
}

// A box with CH 1 and CH 2 only. The channel keys act from any page and are consumed, also for a
// channel the box does not have.
TEST(KeyboardMapTest, CtrlAltDigitsSelectThePresentChannelsOnly) {
  box::BoxConfig config = box::BoxConfig::fourChannelPreset();
  config.channels[2].present = false;
  config.channels[2].output = {0, 0};
  config.channels[3].present = false;
  config.channels[3].output = {0, 0};
  ProgramFolder folder;
  auto window = folder.openWindow(config);
  window.connect();
  showActive(window);
  showPage(window, TMainForm::kVideoWallPage, "SBHZoom");
  const KeysReaching zoomKeys(window.control("SBHZoom"));
  auto& ch2Button = window.control<QAbstractButton>("BtnCh2");

  press(Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
  ASSERT_TRUE(waitForTransferEnd(window));
  EXPECT_EQ(window->CurrentChannel(), 1);
  EXPECT_TRUE(ch2Button.isChecked());
  EXPECT_EQ(window.received(kSelectChannel).size(), 1u);
  EXPECT_EQ(window.received(kApplyWarpTables).size(), 1u) << "CH 2's tables were streamed";
  EXPECT_TRUE(boxChannel(window, 1).appliedX.has_value());

  window.clearReceived();
  press(Qt::Key_3, Qt::ControlModifier | Qt::AltModifier);
  press(Qt::Key_4, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(window->CurrentChannel(), 1);
  EXPECT_TRUE(ch2Button.isChecked());
  EXPECT_EQ(window.allReceived().size(), 0u);
  for (const int key : {Qt::Key_2, Qt::Key_3, Qt::Key_4}) {
    EXPECT_EQ(zoomKeys.count(key), 0) << "key " << key << " consumed";
  }
}

// From "Off", P runs through the eight patterns and wraps; Ctrl+P switches the pattern off from
// anywhere. The list shows what the box shows.
TEST(KeyboardMapTest, PCyclesTheTestPatternAndCtrlPSwitchesItOff) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  connectOnScreen(window);
  showPage(window, TMainForm::kWarpAdjustPage, "CBPatternSel");
  auto& list = window.control<QComboBox>("CBPatternSel");
  const KeysReaching listKeys(list);

  const std::vector<int> codes = {0x77, 0x17, 0x27, 0x47, 0x67, 0x53, 0x37, 0x00, 0x77};
  for (std::size_t pressed = 0; pressed < codes.size(); ++pressed) {
    SCOPED_TRACE("P pressed " + std::to_string(pressed + 1) + " times");
    press(Qt::Key_P);
    EXPECT_EQ(boxChannel(window, 1).testPattern(), codes[pressed]);
    EXPECT_EQ(list.currentIndex(), static_cast<int>((pressed + 1) % 8));
    EXPECT_EQ(warpOf(window, 1).PatternIndex, list.currentIndex());
  }
  press(Qt::Key_P);
  press(Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(boxChannel(window, 1).testPattern(), 0x00);
  EXPECT_EQ(list.currentIndex(), 0);
  EXPECT_EQ(listKeys.count(Qt::Key_P), 0);

}

TEST(KeyboardMapTest, MStepsThroughTheGridModesAndWrapsTo2x2) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  connectOnScreen(window);
  showPage(window, TMainForm::kWarpAdjustPage, "TBAdjustStep");
  auto& modes = window.control<QButtonGroup>("GridModeButtons");
  const KeysReaching stepKeys(window.control("TBAdjustStep"));

  for (const int mode : {1, 2, 3, 4, 5, 6, 0}) {
    press(Qt::Key_M, mode == 3 ? Qt::ShiftModifier : Qt::NoModifier);
    EXPECT_EQ(warpOf(window, 1).GridMode, mode);
    EXPECT_EQ(modes.checkedId(), mode);
  }
  EXPECT_EQ(stepKeys.count(Qt::Key_M), 0);
  EXPECT_EQ(window.received(kApplyWarpTables).size(), 0u) << "a mode sends no tables";
}

// In the 17x17 mode at 1920 x 1080 with the step slider at 32: Ctrl+Right selects column 1 (at
// x 120), Shift+Left moves it by one pixel and Left by the step; the box ends with the tables of
// that grid.
TEST(KeyboardMapTest, ArrowsSelectAndMoveThePointAndShiftMovesByOnePixel) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  connectOnScreen(window);
  window.control<QAbstractButton>("WP17x17Btn").click();
  window.control<QSlider>("TBAdjustStep").setValue(32);
  showPage(window, TMainForm::kWarpAdjustPage, "TBAdjustStep");
  const KeysReaching stepKeys(window.control("TBAdjustStep"));

  press(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(warpOf(window, 1).GridCursor.column, 1);
  EXPECT_EQ(window.received(kApplyWarpTables).size(), 0u) << "selecting sends no tables";

  press(Qt::Key_Left, Qt::ShiftModifier);
  ASSERT_TRUE(waitForTransferEnd(window));
  EXPECT_EQ(warpOf(window, 1).GridOffset[1][0].x, -1);
  EXPECT_EQ(window->warpModel().FineStep, 0);

  press(Qt::Key_Left, Qt::AltModifier);
  ASSERT_TRUE(waitForTransferEnd(window));
  EXPECT_EQ(warpOf(window, 1).GridOffset[1][0].x, -33);

  // A held arrow: each repeat that comes while the tables are on their way moves the point at
  // once; their tables wait and go out once more, the newest.
  window.clearReceived();
  press(Qt::Key_Up);
  ASSERT_TRUE(window->deviceLink().TransferBusy());
  pressRepeated(Qt::Key_Up);
  pressRepeated(Qt::Key_Up);
  EXPECT_EQ(warpOf(window, 1).GridOffset[1][0].y, -96);
  ASSERT_TRUE(waitForTransferEnd(window));
  EXPECT_LE(window.received(kApplyWarpTables).size(), 2u);

  EXPECT_EQ(window.control<QSlider>("TBAdjustStep").value(), 32) << "no arrow moved the slider";
  for (const int key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Up}) {
    EXPECT_EQ(stepKeys.count(key), 0) << "key " << key;
  }
  warp::WarpModel reference;
  ASSERT_TRUE(reference.SetOutputResolution(0, 1920, 1080).ok());
  reference.SetGridMode(0, 6);
  reference.channel(0).GridOffset[1][0] = {-33, -96};
  reference.RenewGrid(0);
  ASSERT_TRUE(reference.BuildWarpTables(0).ok());
  const box::ChannelState box = boxChannel(window, 1);
  ASSERT_TRUE(box.appliedX && box.appliedY);
  EXPECT_TRUE(*box.appliedX == reference.XTable);
  EXPECT_TRUE(*box.appliedY == reference.YTable);
}

// The map reads which modifiers are held when it handles the key, not the flags of the event.
TEST(KeyboardMapTest, TheModifiersHeldDecideNotThoseTheEventCarries) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  connectOnScreen(window);
  window.control<QAbstractButton>("WP17x17Btn").click();
  window.control<QAbstractButton>("BtnCursorRight").click();
  showPage(window, TMainForm::kWarpAdjustPage, "TBAdjustStep");
  auto* keys = window->controller<KeyboardController>();
  ASSERT_NE(keys, nullptr);

  Qt::KeyboardModifiers held = Qt::ShiftModifier;
  keys->setModifierSource([&] { return held; });
  press(Qt::Key_Right);  // an event without modifiers while Shift is held
  ASSERT_TRUE(waitForTransferEnd(window));
  EXPECT_EQ(warpOf(window, 1).GridOffset[1][0].x, 1);

  held = Qt::NoModifier;
  press(Qt::Key_Right, Qt::ControlModifier);  // an event with Ctrl after Ctrl was let go
  ASSERT_TRUE(waitForTransferEnd(window));
  EXPECT_EQ(warpOf(window, 1).GridOffset[1][0].x, 9);
  EXPECT_EQ(warpOf(window, 1).GridCursor.column, 1);
}

// On the uniformity page the letters nudge the track bars by their page and line sizes, L takes
// back what was not applied, Space applies; only Space sends anything.
TEST(KeyboardMapTest, UniformityLettersNudgeRestoreAndApply) {
  struct Nudge {
    int key;
    int gain;
    int offset;
  };
  const std::vector<Nudge> nudges = {
      {Qt::Key_Z, 7741, 0},   {Qt::Key_X, 8191, 0}, {Qt::Key_A, 8190, 0},  {Qt::Key_S, 8191, 0},
      {Qt::Key_C, 8191, -10}, {Qt::Key_V, 8191, 0}, {Qt::Key_D, 8191, -1}, {Qt::Key_F, 8191, 0},
  };
  ProgramFolder folder;
  auto window = folder.openWindow();
  connectOnScreen(window);
  showPage(window, TMainForm::kUniformityPage, "UniGainValue");
  auto& gain = window.control<QSlider>("UniGainValue");
  auto& offset = window.control<QSlider>("UniOffsetValue");

  for (const Nudge& nudge : nudges) {
    press(nudge.key);
    EXPECT_EQ(gain.value(), nudge.gain) << "key " << nudge.key;
    EXPECT_EQ(offset.value(), nudge.offset) << "key " << nudge.key;
  }
  EXPECT_EQ(window.allReceived().size(), 0u);

  // Near the top the page step stops at the bar's end, and the change handler runs once.
  gain.setValue(16000);
  QSignalSpy changes(&gain, &QSlider::valueChanged);
  press(Qt::Key_X);
  press(Qt::Key_X);
  EXPECT_EQ(gain.value(), 16383);
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(window.control<QLabel>("STUnGainVal").text(), uniformityGainText(16383));

  press(Qt::Key_V);
  press(Qt::Key_Space);
  const box::ChannelState applied = boxChannel(window, 1);
  EXPECT_EQ(applied.uniformityGain.at(0), 16383);
  EXPECT_EQ(applied.uniformityBias.at(0), 10);

  press(Qt::Key_Z);
  press(Qt::Key_C);
  press(Qt::Key_L);
  EXPECT_EQ(gain.value(), 16383);
  EXPECT_EQ(offset.value(), 10);
}

// A plain arrow moves the node cursor and loads the node reached; Ctrl+arrow moves it and
// applies the track bars there, whatever Auto Update shows, and Auto Update stays as it was.
TEST(KeyboardMapTest, UniformityArrowsLoadOrApplyWhateverAutoUpdateShows) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  connectOnScreen(window);
  showPage(window, TMainForm::kUniformityPage, "UniGainValue");
  auto& gain = window.control<QSlider>("UniGainValue");
  auto& autoUpdate = window.control<QCheckBox>("CBUniformityAutoUpdate");
  ASSERT_TRUE(autoUpdate.isChecked());

  gain.setValue(9000);
  press(Qt::Key_Right);  // auto update is on, but a plain arrow loads node (1, 0)
  EXPECT_EQ(window->channelPicture(1).UniCursorX, 1);
  EXPECT_EQ(gain.value(), 8191);
  EXPECT_EQ(window.received(kRegisterWrite).size(), 1u) << "the marker, no node";

  autoUpdate.click();
  gain.setValue(9000);
  press(Qt::Key_Down, Qt::ControlModifier);  // auto update is off, but Ctrl applies at (1, 1)
  EXPECT_EQ(window->channelPicture(1).UniCursorY, 1);
  EXPECT_EQ(window.received(kRegisterWrite).size(), 3u) << "the marker, then the node";
  EXPECT_EQ(boxChannel(window, 1).uniformityGain.at(33), 9000);
  EXPECT_EQ(boxChannel(window, 1).cursorY(), 56);

  EXPECT_FALSE(autoUpdate.isChecked());
  EXPECT_EQ(window->channelPicture(1).UniAutoUpdate, 0);
}

// On the uniformity page every key is consumed, those without a meaning too: the focus stays
// and nothing changes. Tab and Ctrl+Tab are the exceptions, so the keyboard can leave the page:
// Tab moves the focus on, Ctrl+Tab and Ctrl+Shift+Tab change the page. On the warp page Escape
// still reaches the cancel button.
TEST(KeyboardMapTest, TheUniformityPageConsumesEveryKeyButTabAndTheWarpPageLeavesEscape) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  connectOnScreen(window);
  showPage(window, TMainForm::kUniformityPage, "UniGainValue");
  auto& gain = window.control<QSlider>("UniGainValue");
  const KeysReaching gainKeys(gain);
  auto* escape = window->findChild<QShortcut*>();
  ASSERT_NE(escape, nullptr);
  QSignalSpy escapeShortcut(escape, &QShortcut::activated);

  for (const int key : {Qt::Key_Escape, Qt::Key_Q, Qt::Key_Home, Qt::Key_PageUp}) {
    press(key);
    EXPECT_EQ(gainKeys.count(key), 0) << "key " << key;
  }
  EXPECT_EQ(escapeShortcut.count(), 0) << "the window's Escape never saw it";
  EXPECT_EQ(QApplication::focusWidget(), &gain);
  EXPECT_EQ(gain.value(), 8191);
  EXPECT_EQ(window.allReceived().size(), 0u);

  press(Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), &gain) << "Tab moved the focus on";
  auto& pages = window.control<QTabWidget>("PCMain");
  EXPECT_EQ(pages.currentIndex(), TMainForm::kUniformityPage);
  showPage(window, TMainForm::kUniformityPage, "UniGainValue");
  press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(pages.currentIndex(), TMainForm::kUniformityPage - 1);
  showPage(window, TMainForm::kUniformityPage, "UniGainValue");
  press(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(pages.currentIndex(), TMainForm::kWarpAdjustPage)
      << "past the disabled register page, round to the first";

  showPage(window, TMainForm::kWarpAdjustPage, "TBAdjustStep");
  QSignalSpy cancelClicks(&window.control<QPushButton>("BtnGridRight"), &QPushButton::clicked);
  press(Qt::Key_Escape);
  EXPECT_EQ(escapeShortcut.count(), 1);
  EXPECT_EQ(cancelClicks.count(), 1);
  ASSERT_TRUE(waitForTransferEnd(window));
  EXPECT_EQ(window.received(kApplyWarpTables).size(), 1u) << "the corner moved right";
}

// The reset keys reset and fall through to the page map: Ctrl+Shift+R on the warp page reaches
// the focused control; Ctrl+Shift+A on the uniformity page resets every channel and then lowers
// the gain by one. The channel the user works on stays current.
TEST(KeyboardMapTest, TheResetKeysResetAndLeaveTheKeyToThePage) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  connectOnScreen(window);
  auto& step = window.control<QSlider>("TBAdjustStep");
  step.setValue(20);
  showPage(window, TMainForm::kWarpAdjustPage, "TBAdjustStep");
  const KeysReaching stepKeys(step);

  press(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
  const auto resets = window.received(kParameterCommand);
  ASSERT_EQ(resets.size(), 1u);
  EXPECT_EQ(parameterText(resets[0]), "RXT+001");
  EXPECT_EQ(resets[0].bytes[link::offset::kChannel], 1);
  EXPECT_EQ(step.value(), 8);
  EXPECT_EQ(stepKeys.count(Qt::Key_R), 1) << "not consumed on the warp page";

  window.control<QSlider>("UniGainValue").setValue(9000);
  showPage(window, TMainForm::kUniformityPage, "UniGainValue");
  press(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(window.received(kAllReset).size(), 1u);
  EXPECT_EQ(window.control<QSlider>("UniGainValue").value(), 8190);
  EXPECT_EQ(window->CurrentChannel(), 1);
  EXPECT_TRUE(window.control<QAbstractButton>("BtnCh2").isChecked());
}

// On the picture pages the arrows reach the focused slider, which sends its value at the end of
// the gesture.
TEST(KeyboardMapTest, ArrowsReachTheFocusedSliderOnThePicturePages) {
  struct Case {
    TMainForm::PageIndex page;
    const char* slider;
    std::string sent;
  };
  const std::vector<Case> cases = {
      {TMainForm::kVideoWallPage, "SBHZoom", "HZM+001"},
      {TMainForm::kEdgeBlend2Page, "SBEdgeLeftShift", "EFL+001"},
  };
  ProgramFolder folder;
  auto window = folder.openWindow();
  connectOnScreen(window);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slider);
    showPage(window, c.page, c.slider);
    press(Qt::Key_Right);
    ASSERT_TRUE(waitFor([&] { return !window.received(kParameterCommand).empty(); }));
    const auto sent = window.received(kParameterCommand);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(parameterText(sent[0]), c.sent);
    ASSERT_TRUE(waitForTransferEnd(window));
  }
}

}  // namespace
}  // namespace korvel2::testing
