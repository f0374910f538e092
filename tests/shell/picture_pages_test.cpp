// The picture pages at work through the real widgets, against the virtual box on the virtual
// clock: a slider gesture sends one command with its final value (a key gesture once its key
// has been let go for the scroll bar's delay, on the real clock), each reset sends its commands
// in order with its pauses, the overlap reset waits for every acknowledgement, and a channel
// switch sends no picture command. The uniformity page has tests of its own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "held_key.h"
#include "picture_scroll_bar.h"
#include "shell_test_support.h"
#include "slider_parts.h"

namespace korvel2::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kParameterCommand = 0x3001;
constexpr std::uint32_t kSelectChannel = 0x0003;

// The code and value field of a ParameterCommand report: "LEB+800".
std::string parameterText(const sim::ReceivedReport& report) {
  const auto* text = reinterpret_cast<const char*>(report.bytes.data()) + link::offset::kPayload;
  return std::string(text + 3, text + 10);
}

std::vector<std::string> parametersSent(const WindowOnBox& window) {
  std::vector<std::string> sent;
  for (const sim::ReceivedReport& report : window.received(kParameterCommand)) {
    sent.push_back(parameterText(report));
  }
  return sent;
}

// The gaps between consecutive ParameterCommands on the box's clock.
std::vector<std::chrono::milliseconds> gapsBetweenParameters(const WindowOnBox& window) {
  const auto reports = window.received(kParameterCommand);
  std::vector<std::chrono::milliseconds> gaps;
  for (std::size_t i = 1; i < reports.size(); ++i) {
    gaps.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(reports[i].time -
                                                                         reports[i - 1].time));
  }
  return gaps;
}

// A value in a signed field: "+003", "-300".
std::string field(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%+04d", value);
  return text;
}

// The window on screen, connected, on CH 2 (so a command carrying channel 0 by mistake shows).
void connectOnScreen(const WindowOnBox& window) {
  window.connect();
  window.switchTo(1);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

// `page` in front, and nothing received yet.
void showPage(const WindowOnBox& window, TMainForm::PageIndex page) {
  window.control<QTabWidget>("PCMain").setCurrentIndex(page);
  window.clearReceived();
}

void openOnPage(const WindowOnBox& window, TMainForm::PageIndex page) {
  connectOnScreen(window);
  showPage(window, page);
}

// Waits until the box has received `count` ParameterCommands (a key gesture sends its command
// the scroll bar's delay after the key was let go).
bool waitForParameters(const WindowOnBox& window, std::size_t count) {
  return waitFor([&] { return window.received(kParameterCommand).size() >= count; });
}

void sendKey(QWidget& target, QEvent::Type type, int key, bool autoRepeat = false) {
  QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
  QApplication::sendEvent(&target, &event);
}

void turnWheel(QWidget& target, int angle) {
  const QPointF at(target.width() / 2.0, target.height() / 2.0);
  QWheelEvent event(at, target.mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&target, &event);
}

struct GestureCase {
  const char* name;
  TMainForm::PageIndex page;
  const char* slider;
  std::function<void(PictureScrollBar&)> gesture;
  // The command the box must get, from the slider's final position.
  std::function<std::string(int)> command;
};

TEST(PicturePagesTest, AGestureSendsOneCommandWithTheFinalValue) {
  const std::vector<GestureCase> cases = {
      {"thumb dragged past the end", TMainForm::kEdgeBlend1Page, "SBEdgeLeft",
       [](PictureScrollBar& bar) {
         const QPoint thumb = centreOf(bar, QStyle::SC_ScrollBarSlider);
         QTest::mousePress(&bar, Qt::LeftButton, {}, thumb);
         QTest::mouseMove(&bar, thumb + QPoint(60, 0));
         QTest::mouseMove(&bar, thumb + QPoint(400, 0));
         QTest::mouseRelease(&bar, Qt::LeftButton, {}, thumb + QPoint(400, 0));
       },
       [](int) { return "LEB+800"; }},
      {"thumb pressed at the lowest notch", TMainForm::kEdgeBlend1Page, "SBEdgeRight",
       [](PictureScrollBar& bar) {
         QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(bar, QStyle::SC_ScrollBarSlider));
       },
       [](int) { return "REB+000"; }},
      {"arrow held until it repeats", TMainForm::kEdgeBlend2Page, "SBCornerTL",
       [](PictureScrollBar& bar) {
         const QPoint arrow = centreOf(bar, QStyle::SC_ScrollBarAddLine);
         QTest::mousePress(&bar, Qt::LeftButton, {}, arrow);
         EXPECT_TRUE(QTest::qWaitFor([&] { return bar.value() >= 3; }));
         QTest::mouseRelease(&bar, Qt::LeftButton, {}, arrow);
       },
       [](int position) { return "OTL" + field(position); }},
      {"key held with auto-repeat", TMainForm::kEdgeBlend1Page, "SCGammaTrans",
       [](PictureScrollBar& bar) {
         sendKey(bar, QEvent::KeyPress, Qt::Key_Right);
         for (int repeat = 0; repeat < 3; ++repeat) {
           sendKey(bar, QEvent::KeyRelease, Qt::Key_Right, true);
           sendKey(bar, QEvent::KeyPress, Qt::Key_Right, true);
         }
         sendKey(bar, QEvent::KeyRelease, Qt::Key_Right);
       },
       [](int) { return "EBG+2.6"; }},
      {"key held as X repeats it", TMainForm::kEdgeBlend2Page, "SBEdgeTopShift",
       [](PictureScrollBar& bar) { holdKeyAsX(bar, Qt::Key_Right, 5); },
       [](int) { return "EFT+006"; }},
      {"Page Down", TMainForm::kEdgeBlend2Page, "SCColorGainB",
       [](PictureScrollBar& bar) { QTest::keyClick(&bar, Qt::Key_PageDown); },
       [](int) { return "EGB+051"; }},
      {"wheel notch", TMainForm::kVideoWallPage, "SBOverLapLeft",
       [](PictureScrollBar& bar) { turnWheel(bar, -120); },
       [](int position) { return "OLE" + field(position); }},
      {"trough clicked", TMainForm::kVideoWallPage, "SBHZoom",
       [](PictureScrollBar& bar) {
         QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(bar, QStyle::SC_ScrollBarAddPage));
       },
       [](int) { return "HZM+001"; }},
  };
  ProgramFolder folder;
  auto window = folder.openWindow();
  connectOnScreen(window);
  for (const GestureCase& c : cases) {
    SCOPED_TRACE(c.name);
    showPage(window, c.page);
    auto& bar = window.control<PictureScrollBar>(c.slider);
    c.gesture(bar);
    ASSERT_TRUE(waitForParameters(window, 1));
    const auto reports = window.received(kParameterCommand);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(parameterText(reports[0]), c.command(bar.value()));
    EXPECT_EQ(reports[0].bytes[link::offset::kChannel], 1);
    EXPECT_TRUE(waitFor([&] { return !window->deviceLink().TransferBusy(); }));
  }
}

// A held key as X delivers it (presses and releases, none flagged as a repeat): each hold sends
// one command once the key has been let go for the delay; a mouse gesture right after a hold
// sends the hold's value first, then its own.
TEST(PicturePagesTest, EachKeyHoldSendsOneCommandAfterItsKeyIsLetGo) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  openOnPage(window, TMainForm::kEdgeBlend2Page);
  auto& bar = window.control<PictureScrollBar>("SBEdgeLeftShift");
  const auto idle = [&] { return waitFor([&] { return !window->deviceLink().TransferBusy(); }); };

  holdKeyAsX(bar, Qt::Key_Right, 10);
  EXPECT_TRUE(window.received(kParameterCommand).empty()) << "nothing is sent while it is held";
  ASSERT_TRUE(waitForParameters(window, 1));
  ASSERT_TRUE(idle());
  holdKeyAsX(bar, Qt::Key_Right, 10);
  ASSERT_TRUE(waitForParameters(window, 2));
  ASSERT_TRUE(idle());
  EXPECT_EQ(parametersSent(window), (std::vector<std::string>{"EFL+011", "EFL+022"}));

  window.clearReceived();
  holdKeyAsX(bar, Qt::Key_Left, 4);
  QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(bar, QStyle::SC_ScrollBarAddPage));
  EXPECT_EQ(parametersSent(window), (std::vector<std::string>{"EFL+017", "EFL+018"}));
  ASSERT_TRUE(idle());
  QTest::qWait(static_cast<int>(2 * PictureScrollBar::kKeyGestureEndDelay.count()));
  EXPECT_EQ(parametersSent(window).size(), 2u) << "the hold ended once";
  for (const sim::ReceivedReport& report : window.received(kParameterCommand)) {
    EXPECT_EQ(report.bytes[link::offset::kChannel], 1);
  }
}

// Both ends of every slider's range, reached with Home and End, each sent as one command: every
// slider sends its own code, and no position of any slider gives a value outside its command's
// range (the pan sliders reach as far as the zoom before them allows).
TEST(PicturePagesTest, EverySliderSendsItsCodeAtBothEndsOfItsRange) {
  struct Case {
    const char* slider;
    const char* home;
    const char* end;
  };
  const std::vector<Case> cases = {
      {"SBEdgeLeft", "LEB+000", "LEB+800"},
      {"SBEdgeRight", "REB+000", "REB+800"},
      {"SBEdgeTop", "TEB+000", "TEB+800"},
      {"SBEdgeBottom", "BEB+000", "BEB+800"},
      {"SCGammaTrans", "EBG+0.9", "EBG+3.0"},
      {"SCGammaGain", "EBA+000", "EBA+100"},
      {"SCBias", "EBL+0.9", "EBL+2.5"},
      {"SBNonTransOffsetR", "ENR+000", "ENR+100"},
      {"SBNonTransOffsetG", "ENG+000", "ENG+100"},
      {"SBNonTransOffsetB", "ENB+000", "ENB+100"},
      {"SBTransOffsetR", "ETR+000", "ETR+100"},
      {"SBTransOffsetG", "ETG+000", "ETG+100"},
      {"SBTransOffsetB", "ETB+000", "ETB+100"},
      {"SBEdgeLeftShift", "EFL+000", "EFL+500"},
      {"SBEdgeRightShift", "EFR+000", "EFR+500"},
      {"SBEdgeTopShift", "EFT+000", "EFT+500"},
      {"SBEdgeBottomShift", "EFB+000", "EFB+500"},
      {"SBCornerTL", "OTL-300", "OTL+300"},
      {"SBCornerTR", "OTR-300", "OTR+300"},
      {"SBCornerBL", "OBL-300", "OBL+300"},
      {"SBCornerBR", "OBR-300", "OBR+300"},
      {"SCColorGainR", "EGR+000", "EGR+100"},
      {"SCColorGainG", "EGG+000", "EGG+100"},
      {"SCColorGainB", "EGB+000", "EGB+100"},
      {"SCColorOffsetR", "EOR+000", "EOR+100"},
      {"SCColorOffsetG", "EOG+000", "EOG+100"},
      {"SCColorOffsetB", "EOB+000", "EOB+100"},
      {"SBHZoom", "HZM+000", "HZM+014"},
      {"SBVZoom", "VZM+000", "VZM+014"},
      {"SBHPan", "HPN+000", "HPN+014"},
      {"SBVPan", "VPN+000", "VPN+014"},
      {"SBOverLapLeft", "OLE-900", "OLE+900"},
      {"SBOverLapRight", "ORE-900", "ORE+900"},
      {"SBOverLapTop", "OTE-900", "OTE+900"},
      {"SBOverLapBottom", "OBE-900", "OBE+900"},
  };
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.connect();
  EXPECT_EQ(window->findChildren<PictureScrollBar*>().size(), cases.size())
      << "every picture slider is in the table";
  // Each key press ends the key gesture before it at once; only the last one waits for its
  // delay.
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    auto& bar = window.control<PictureScrollBar>(c.slider);
    QTest::keyClick(&bar, Qt::Key_Home);
    QTest::keyClick(&bar, Qt::Key_End);
    expected.insert(expected.end(), {c.home, c.end});
  }
  ASSERT_TRUE(waitForParameters(window, expected.size()));
  EXPECT_EQ(parametersSent(window), expected);
  int malformed = -1;
  window.box->inspect(
      [&](const box::BoxProtocol& box) { malformed = box.malformedParameterCommands(); });
  EXPECT_EQ(malformed, 0);
}

struct ResetCase {
  const char* button;
  TMainForm::PageIndex page;
  std::vector<std::string> sent;
  std::vector<std::chrono::milliseconds> gaps;
  // Each slider the reset moves, with the position and text it shows afterwards.
  struct Shown {
    const char* slider;
    int position;
    const char* valueText;
    const char* text;
  };
  std::vector<Shown> shown;
};

TEST(PicturePagesTest, EachResetSendsItsCommandsInOrderWithItsPauses) {
  using P = TMainForm::PageIndex;
  const std::vector<ResetCase> cases = {
      {"BtnEdgeReset",
       P::kEdgeBlend1Page,
       {"LEB+000", "REB+000", "TEB+000", "BEB+000"},
       {100ms, 100ms, 100ms},
       {{"SBEdgeLeft", 49, "STEdgeLeftVal", "0"},
        {"SBEdgeRight", 49, "STEdgeRightVal", "0"},
        {"SBEdgeTop", 49, "STEdgeTopVal", "0"},
        {"SBEdgeBottom", 49, "STEdgeBottomVal", "0"}}},
      {"BtnShiftRst",
       P::kEdgeBlend2Page,
       {"EFL+000", "EFR+000", "EFT+000", "EFB+000"},
       {100ms, 100ms, 100ms},
       {{"SBEdgeLeftShift", 0, "STEdgeLeftShiftVal", "0"},
        {"SBEdgeRightShift", 0, "STEdgeRightShiftVal", "0"},
        {"SBEdgeTopShift", 0, "STEdgeTopShiftVal", "0"},
        {"SBEdgeBottomShift", 0, "STEdgeBottomShiftVal", "0"}}},
      {"BtnCornerRst",
       P::kEdgeBlend2Page,
       {"OTL+000", "OTR+000", "OBL+000", "OBR+000"},
       {100ms, 100ms, 100ms},
       {{"SBCornerTL", 0, "STCornerTLVal", "0"},
        {"SBCornerTR", 0, "STCornerTRVal", "0"},
        {"SBCornerBL", 0, "STCornerBLVal", "0"},
        {"SBCornerBR", 0, "STCornerBRVal", "0"}}},
      // Each blend-curve command waits 100 ms itself, then the reset pauses 500 ms.
      {"BtnGmaReset",
       P::kEdgeBlend1Page,
       {"EBG+2.2", "EBA+050", "EBL+2.2"},
       {600ms, 600ms},
       {{"SCGammaTrans", 22, "STGammaTransVal", "2.2"},
        {"SCGammaGain", 50, "STGammaGainVal", "50"},
        {"SCBias", 22, "STBiasVal", "2.2"}}},
      {"BtnOffetNtRst",
       P::kEdgeBlend1Page,
       {"ENR+000", "ENG+000", "ENB+000"},
       {100ms, 100ms},
       {{"SBNonTransOffsetR", 0, "STNonTransOffsetRVal", "0"},
        {"SBNonTransOffsetG", 0, "STNonTransOffsetGVal", "0"},
        {"SBNonTransOffsetB", 0, "STNonTransOffsetBVal", "0"}}},
      {"BtnOffsetTRst",
       P::kEdgeBlend1Page,
       {"ETR+000", "ETG+000", "ETB+000"},
       {0ms, 100ms},
       {{"SBTransOffsetR", 0, "STTransOffsetRVal", "0"},
        {"SBTransOffsetG", 0, "STTransOffsetGVal", "0"},
        {"SBTransOffsetB", 0, "STTransOffsetBVal", "0"}}},
      {"BtnColorGainRst",
       P::kEdgeBlend2Page,
       {"EGR+050", "EGG+050", "EGB+050"},
       {100ms, 100ms},
       {{"SCColorGainR", 50, "STColorGainRVal", "50"},
        {"SCColorGainG", 50, "STColorGainGVal", "50"},
        {"SCColorGainB", 50, "STColorGainBVal", "50"}}},
      {"BtnColorOffsetRst",
       P::kEdgeBlend2Page,
       {"EOR+050", "EOG+050", "EOB+050"},
       {100ms, 100ms},
       {{"SCColorOffsetR", 50, "STColorOffsetRVal", "50"},
        {"SCColorOffsetG", 50, "STColorOffsetGVal", "50"},
        {"SCColorOffsetB", 50, "STColorOffsetBVal", "50"}}},
  };
  ProgramFolder folder;
  auto window = folder.openWindow();
  connectOnScreen(window);
  for (const ResetCase& c : cases) {
    SCOPED_TRACE(c.button);
    showPage(window, c.page);
    for (const ResetCase::Shown& shown : c.shown) {
      auto& bar = window.control<PictureScrollBar>(shown.slider);
      bar.setValue(bar.maximum());  // away from the default; the program's change sends nothing
    }
    // The box has acknowledged the previous case's last command.
    ASSERT_TRUE(waitFor([&] { return !window->deviceLink().TransferBusy(); }));
    window.clearReceived();

    window.control<QAbstractButton>(c.button).click();

    EXPECT_EQ(parametersSent(window), c.sent);
    EXPECT_EQ(gapsBetweenParameters(window), c.gaps);
    for (const sim::ReceivedReport& report : window.received(kParameterCommand)) {
      EXPECT_EQ(report.bytes[link::offset::kChannel], 1);
    }
    EXPECT_EQ(window.allReceived().size(), c.sent.size()) << "the reset sends nothing else";
    for (const ResetCase::Shown& shown : c.shown) {
      EXPECT_EQ(window.control<PictureScrollBar>(shown.slider).value(), shown.position)
          << shown.slider;
      EXPECT_EQ(window.control<QLabel>(shown.valueText).text(), shown.text) << shown.valueText;
    }
    EXPECT_EQ(window->channelPicture(0), adjust::ChannelPicture{}) << "CH 1 keeps its values";
  }
}

// The box acknowledges each overlap command 120 ms late. The reset sends the next command only
// once the acknowledgement is in: it looks every 50 ms after the first command and every 500 ms
// after the others.
TEST(PicturePagesTest, TheOverlapResetWaitsForEachAcknowledgement) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  openOnPage(window, TMainForm::kVideoWallPage);
  const std::vector<std::pair<const char*, int>> before = {{"SBOverLapLeft", -900},
                                                           {"SBOverLapRight", 900},
                                                           {"SBOverLapTop", 5},
                                                           {"SBOverLapBottom", -1}};
  for (const auto& [slider, position] : before) {
    window.control<PictureScrollBar>(slider).setValue(position);
  }
  window.box->faults().answerLate(120ms);

  window.control<QAbstractButton>("BtnOverLapReset").click();
  // The box's late answers come as its clock moves.
  ASSERT_TRUE(waitFor([&] {
    window.clock->advance(10ms);
    return window->deviceLink().idle();
  }));

  EXPECT_EQ(parametersSent(window),
            (std::vector<std::string>{"OLE+000", "ORE+000", "OTE+000", "OBE+000"}));
  // Each command goes out once the one before is answered (120 ms) and its pause is over.
  const auto gaps = gapsBetweenParameters(window);
  ASSERT_EQ(gaps.size(), 3u);
  EXPECT_GE(gaps[0], 120ms + 50ms);
  for (std::size_t i = 1; i < gaps.size(); ++i) {
    EXPECT_GE(gaps[i], 120ms + 500ms);
  }
  EXPECT_FALSE(window->deviceLink().TransferBusy());
  for (const char* text :
       {"STOverLapLeftVal", "STOverLapRightVal", "STOverLapTopVal", "STOverLapBottomVal"}) {
    EXPECT_EQ(window.control<QLabel>(text).text(), "0");
  }
  for (const auto& [slider, position] : before) {
    EXPECT_EQ(window.control<PictureScrollBar>(slider).value(), 0) << slider;
  }
  EXPECT_EQ(window->channelPicture(1).OverLapLeft, 0);
}

// The box stops answering: each overlap command still goes out in its turn and times out, the
// link resynchronises after each and goes on, the user is told in the one warning box, and once
// the box answers again the next reset works.
TEST(PicturePagesTest, TheOverlapResetGoesOnWhenTheBoxStopsAnswering) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  openOnPage(window, TMainForm::kVideoWallPage);
  window.box->faults().stopAnswering();

  window.control<QAbstractButton>("BtnOverLapReset").click();
  ASSERT_TRUE(waitFor([&] {
    window.clock->advance(1s);
    return window->deviceLink().idle();
  }));

  EXPECT_EQ(parametersSent(window),
            (std::vector<std::string>{"OLE+000", "ORE+000", "OTE+000", "OBE+000"}));
  const auto warnings = window->findChildren<QMessageBox*>();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0]->isVisible());
  EXPECT_EQ(warnings[0]->text(), "The box did not answer (ParameterCommand OBE).");
  EXPECT_EQ(window->unansweredExchangeCount(), 4);

  window.box->faults().stopAnswering(false);
  window.clearReceived();
  window.control<QAbstractButton>("BtnOverLapReset").click();
  EXPECT_EQ(parametersSent(window),
            (std::vector<std::string>{"OLE+000", "ORE+000", "OTE+000", "OBE+000"}));
  EXPECT_EQ(window->unansweredExchangeCount(), 4);
}

// The box is unplugged while the reset waits for its acknowledgement: nothing can answer any
// more, the rest of the reset is dropped with the connection and nothing is reported unanswered.
TEST(PicturePagesTest, TheOverlapResetEndsWhenTheBoxIsUnplugged) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  openOnPage(window, TMainForm::kVideoWallPage);
  window.box->faults().stopAnswering();

  window.control<QAbstractButton>("BtnOverLapReset").click();
  ASSERT_TRUE(waitFor([&] { return !window.box->received().empty(); }));
  window.box->unplug();
  ASSERT_TRUE(waitFor([&] { return !window->Connected(); }));

  EXPECT_EQ(parametersSent(window), std::vector<std::string>{"OLE+000"});
  EXPECT_EQ(window->unansweredExchangeCount(), 0);
}

// Clicks and keys that arrive while a reset is still on its way wait their turn: the reset's
// commands go out whole and in order, then the channel switch, then the slider's command for the
// new channel.
TEST(PicturePagesTest, ClicksDuringAResetWaitTheirTurn) {
  struct Case {
    TMainForm::PageIndex page;
    const char* reset;
    const char* slider;
    std::vector<std::string> sent;
  };
  const std::vector<Case> cases = {
      {TMainForm::kEdgeBlend1Page, "BtnGmaReset", "SCGammaGain", {"EBG+2.2", "EBA+050", "EBL+2.2"}},
      {TMainForm::kVideoWallPage,
       "BtnOverLapReset",
       "SBOverLapTop",
       {"OLE+000", "ORE+000", "OTE+000", "OBE+000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reset);
    ProgramFolder folder;
    auto window = folder.openWindow();
    openOnPage(window, c.page);
    window.box->faults().answerLate(120ms);

    QTest::mouseClick(&window.control<QWidget>(c.reset), Qt::LeftButton);
    QTest::mouseClick(&window.control<QWidget>("BtnCh3"), Qt::LeftButton);
    QTest::keyClick(&window.control<QWidget>(c.slider), Qt::Key_End);
    EXPECT_EQ(window->CurrentChannel(), 2) << "the window switches at once";
    ASSERT_TRUE(waitFor([&] {
      window.clock->advance(10ms);
      return window->deviceLink().idle() && parametersSent(window).size() > c.sent.size();
    }));

    const auto parameters = window.received(kParameterCommand);
    ASSERT_EQ(parameters.size(), c.sent.size() + 1);
    for (std::size_t i = 0; i < c.sent.size(); ++i) {
      EXPECT_EQ(parameterText(parameters[i]), c.sent[i]);
      EXPECT_EQ(parameters[i].bytes[link::offset::kChannel], 1) << "the reset's channel";
    }
    EXPECT_EQ(parameters.back().bytes[link::offset::kChannel], 2) << "the new channel's command";
    const auto selects = window.received(kSelectChannel);
    ASSERT_EQ(selects.size(), 1u);
    EXPECT_GT(selects[0].time, parameters[c.sent.size() - 1].time);
    EXPECT_LT(selects[0].time, parameters.back().time);
    EXPECT_TRUE(window->Connected());
  }
}

TEST(PicturePagesTest, AnUnansweredSliderCommandTimesOutOnceAndTheNextOneGoesOut) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  openOnPage(window, TMainForm::kEdgeBlend2Page);
  auto& bar = window.control<PictureScrollBar>("SBEdgeTopShift");
  window.box->faults().stopAnswering();

  QTest::keyClick(&bar, Qt::Key_End);
  ASSERT_TRUE(waitForParameters(window, 1));
  ASSERT_TRUE(window->deviceLink().TransferBusy());
  window.clock->advance(link::DeviceLink::kReplyTimeout + 1s);
  QMessageBox* warning = window.shownWarning();
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(warning->text(), "The box did not answer (ParameterCommand EFT).");
  // The link tries to resynchronise with the silent box, gives up and is free again.
  ASSERT_TRUE(waitFor([&] {
    window.clock->advance(1s);
    return !window->deviceLink().TransferBusy();
  }));

  window.box->faults().stopAnswering(false);
  window.clearReceived();
  QTest::keyClick(&bar, Qt::Key_Home);
  ASSERT_TRUE(waitForParameters(window, 1));
  EXPECT_EQ(parametersSent(window), std::vector<std::string>{"EFT+000"});
  EXPECT_TRUE(waitFor([&] { return !window->deviceLink().TransferBusy(); }));
  EXPECT_EQ(window->findChildren<QMessageBox*>().size(), 1u);
  EXPECT_EQ(window->unansweredExchangeCount(), 1);
}

TEST(PicturePagesTest, AChannelSwitchSendsNoPictureCommand) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.connect();
  std::size_t sliders = 0;
  for (const char* slider : {"SBEdgeLeft", "SCColorGainR", "SBHZoom", "SBHPan", "SBOverLapTop"}) {
    QTest::keyClick(&window.control<PictureScrollBar>(slider), Qt::Key_End);
    ASSERT_TRUE(waitForParameters(window, ++sliders));
  }
  EXPECT_EQ(parametersSent(window),
            (std::vector<std::string>{"LEB+800", "EGR+100", "HZM+014", "HPN+014", "OTE+900"}));
  EXPECT_TRUE(waitFor([&] { return !window->deviceLink().TransferBusy(); }));

  struct Shown {
    const char* slider;
    int position;
    const char* valueText;
    const char* text;
  };
  const std::vector<Shown> defaults = {{"SBEdgeLeft", 49, "STEdgeLeftVal", "0"},
                                       {"SCColorGainR", 50, "STColorGainRVal", "50"},
                                       {"SBHZoom", 0, "STHZoomVal", "1"},
                                       {"SBHPan", 0, "STHPanVal", "1"},
                                       {"SBOverLapTop", 0, "STOverLapTopVal", "0"}};
  const std::vector<Shown> adjusted = {{"SBEdgeLeft", 800, "STEdgeLeftVal", "800"},
                                       {"SCColorGainR", 100, "STColorGainRVal", "100"},
                                       {"SBHZoom", 14, "STHZoomVal", "15"},
                                       // the channel keeps its pan
                                       {"SBHPan", 14, "STHPanVal", "15"},
                                       {"SBOverLapTop", 900, "STOverLapTopVal", "900"}};
  for (const auto& [channel, shown] : {std::pair{3, defaults}, std::pair{0, adjusted}}) {
    SCOPED_TRACE("CH " + std::to_string(channel + 1));
    window.clearReceived();
    window.switchTo(channel);
    EXPECT_TRUE(window.received(kParameterCommand).empty());
    for (const Shown& s : shown) {
      EXPECT_EQ(window.control<PictureScrollBar>(s.slider).value(), s.position) << s.slider;
      EXPECT_EQ(window.control<QLabel>(s.valueText).text(), s.text) << s.valueText;
    }
  }
}

// Each channel keeps its own zoom and pan through channel switches: the pan bar is fitted to the
// channel's zoom before it shows the channel's pan, so no pan is clamped by the previous
// channel's range, nothing is stored and nothing is sent. The next click goes on from the
// channel's own pan.
TEST(PicturePagesTest, EachChannelKeepsItsPanThroughChannelSwitches) {
  struct Wall {
    int hZoom, hPan, vZoom, vPan;
  };
  // CH 2's zoom is smaller than CH 1's pan, CH 3 keeps the defaults.
  const std::vector<std::pair<int, Wall>> channels = {
      {0, {4, 3, 2, 2}}, {1, {2, 0, 14, 9}}, {2, {0, 0, 0, 0}}};
  ProgramFolder folder;
  auto window = folder.openWindow();
  openOnPage(window, TMainForm::kVideoWallPage);
  auto& hZoom = window.control<PictureScrollBar>("SBHZoom");
  auto& hPan = window.control<PictureScrollBar>("SBHPan");
  auto& vZoom = window.control<PictureScrollBar>("SBVZoom");
  auto& vPan = window.control<PictureScrollBar>("SBVPan");
  for (const auto& [channel, wall] : channels) {
    window.switchTo(channel);
    hZoom.setValue(wall.hZoom);  // a new zoom resets its pan and lets it reach the zoom
    hPan.setValue(wall.hPan);
    vZoom.setValue(wall.vZoom);
    vPan.setValue(wall.vPan);
  }
  window.clearReceived();

  for (const int channel : {0, 1, 2, 1, 0}) {
    SCOPED_TRACE("CH " + std::to_string(channel + 1));
    const Wall& wall = channels[static_cast<std::size_t>(channel)].second;
    window.switchTo(channel);
    EXPECT_EQ(hPan.maximum(), wall.hZoom);
    EXPECT_EQ(hPan.value(), wall.hPan);
    EXPECT_EQ(window.control<QLabel>("STHPanVal").text(), QString::number(wall.hPan + 1));
    EXPECT_EQ(vPan.maximum(), wall.vZoom);
    EXPECT_EQ(vPan.value(), wall.vPan);
    for (const auto& [other, stored] : channels) {
      const adjust::ChannelPicture& picture = window->channelPicture(other);
      EXPECT_EQ(picture.HZoom, stored.hZoom) << "CH " << other + 1;
      EXPECT_EQ(picture.HPan, stored.hPan) << "CH " << other + 1;
      EXPECT_EQ(picture.VZoom, stored.vZoom) << "CH " << other + 1;
      EXPECT_EQ(picture.VPan, stored.vPan) << "CH " << other + 1;
    }
  }
  EXPECT_TRUE(window.received(kParameterCommand).empty());

  QTest::mouseClick(&hPan, Qt::LeftButton, {}, centreOf(hPan, QStyle::SC_ScrollBarAddLine));
  ASSERT_TRUE(waitForParameters(window, 1));
  EXPECT_EQ(parametersSent(window), std::vector<std::string>{"HPN+004"});
  EXPECT_EQ(window.received(kParameterCommand)[0].bytes[link::offset::kChannel], 0);
}

}  // namespace
}  // namespace korvel2::testing
