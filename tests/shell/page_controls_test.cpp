// The page controls' change handlers and what showing a page sends, through the real widgets.

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QLabel>
#include <QLocale>
#include <functional>
#include <string>
#include <vector>

#include "adjust/uniformity_cursor.h"
#include "shell_test_support.h"
#include "start_options.h"
#include "warp/warp_model.h"

namespace korvel2::testing {
namespace {

// One slider position, the label and text it must show, and, where given, a reader of the stored
// value and the value it must return.
struct SliderCase {
  const char* slider;
  int position;
  const char* valueText;
  const char* shown;
  // The value the current channel holds afterwards; unset for the uniformity editor, which
  // stores nothing.
  std::function<int(const TMainForm&)> stored;
  int storedValue = 0;
};

// Turns a pointer to a ChannelPicture field into a reader of that field for whichever channel is
// current, so each case reads the channel it changed.
std::function<int(const TMainForm&)> picture(std::int32_t adjust::ChannelPicture::*value) {
  return [value](const TMainForm& window) {
    return window.channelPicture(window.CurrentChannel()).*value;
  };
}

TEST(PageControlsTest, ASliderStoresAndShowsItsValueAndSendsNothing) {
  using P = adjust::ChannelPicture;
  // The adjust step lives in the warp model rather than in the channel picture.
  const auto adjustStep = [](const TMainForm& window) {
    return window.warpModel().channel(window.CurrentChannel()).AdjustStep;
  };
  // Cases run in this order on one window, so each sees the values the earlier ones left.
  // SBEdgeLeft at 49 stores and shows 0 while 50 gives 50; gamma values show tenths, 9 as 0.9 and
  // 30 as 3; zoom and pan show one more than they store, 14 as 15; both uniformity gain rows fit
  // (position + 1) / 8192 at six decimals.
  const std::vector<SliderCase> cases = {
      {"SBEdgeLeft", 49, "STEdgeLeftVal", "0", picture(&P::EdgeLeft), 0},
      {"SBEdgeLeft", 50, "STEdgeLeftVal", "50", picture(&P::EdgeLeft), 50},
      {"SBEdgeBottom", 800, "STEdgeBottomVal", "800", picture(&P::EdgeBottom), 800},
      {"SBEdgeTopShift", 500, "STEdgeTopShiftVal", "500", picture(&P::EdgeTopShift), 500},
      {"SBCornerBR", -300, "STCornerBRVal", "-300", picture(&P::CornerBR), -300},
      {"SCGammaTrans", 9, "STGammaTransVal", "0.9", picture(&P::GammaTrans), 9},
      {"SCGammaTrans", 30, "STGammaTransVal", "3", picture(&P::GammaTrans), 30},
      {"SCGammaGain", 0, "STGammaGainVal", "0", picture(&P::GammaGain), 0},
      {"SCBias", 25, "STBiasVal", "2.5", picture(&P::GammaBias), 25},
      {"SBNonTransOffsetG", 100, "STNonTransOffsetGVal", "100", picture(&P::NonTransOffsetG), 100},
      {"SBTransOffsetB", 7, "STTransOffsetBVal", "7", picture(&P::TransOffsetB), 7},
      {"SCColorGainR", 0, "STColorGainRVal", "0", picture(&P::ColorGainR), 0},
      {"SCColorOffsetB", 100, "STColorOffsetBVal", "100", picture(&P::ColorOffsetB), 100},
      {"SBHZoom", 14, "STHZoomVal", "15", picture(&P::HZoom), 14},
      {"SBVZoom", 14, "STVZoomVal", "15", picture(&P::VZoom), 14},  // pan steps up to 14
      {"SBVPan", 9, "STVPanVal", "10", picture(&P::VPan), 9},
      {"SBOverLapLeft", -900, "STOverLapLeftVal", "-900", picture(&P::OverLapLeft), -900},
      {"SBOverLapBottom", 900, "STOverLapBottomVal", "900", picture(&P::OverLapBottom), 900},
      {"TBAdjustStep", 64, "STAdjustValue", "64", adjustStep, 64},
      {"UniGainValue", 0, "STUnGainVal", "0.000122", nullptr},
      {"UniGainValue", 16383, "STUnGainVal", "2.000000", nullptr},
      {"UniOffsetValue", -512, "STUnOffsetVal", "-512", nullptr},
  };
  ProgramFolder folder;
  auto window = folder.openWindow();
  // The window is connected and switched to a channel, and the reports so far are cleared, so
  // anything sent afterwards comes from the sliders.
  window.connect();
  window.switchTo(2);
  window.clearReceived();

  for (const SliderCase& c : cases) {
    SCOPED_TRACE(std::string(c.slider) + " at " + std::to_string(c.position));
    window.control<QAbstractSlider>(c.slider).setValue(c.position);
    EXPECT_EQ(window.control<QLabel>(c.valueText).text(), c.shown);
    if (c.stored) {
      EXPECT_EQ(c.stored(*window), c.storedValue);
    }
  }
  EXPECT_TRUE(window.allReceived().empty());
  EXPECT_EQ(window->channelPicture(0), adjust::ChannelPicture{}) << "other channels keep theirs";
}

TEST(PageControlsTest, DecimalTextsUseTheUsersSeparator) {
  const QLocale before;
  // A German default locale makes the decimal separator a comma, so 15 on SCBias shows as 1,5.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.control<QAbstractSlider>("SCBias").setValue(15);
  window.control<QAbstractSlider>("UniGainValue").setValue(0);
  const QString bias = window.control<QLabel>("STBiasVal").text();
  const QString gain = window.control<QLabel>("STUnGainVal").text();
  // Both texts are read first and the locale is restored before checking, so later tests in the
  // process see the original locale.
  QLocale::setDefault(before);
  EXPECT_EQ(bias, "1,5");
  EXPECT_EQ(gain, "0,000122");
}

// What each page sends to the box when it is shown, in order.
std::string describe(const sim::ReceivedReport& report) {
  // The channel byte counts from zero, so byte 1 reads as CH2.
  const std::string channel = "CH" + std::to_string(report.bytes[link::offset::kChannel] + 1);
  if (report.commandWord() == 0x0202) {
    return channel + " marker " + std::to_string(report.bytes[link::offset::kParam1]);
  }
  if (report.commandWord() != 0x2001) {
    return channel + " command " + std::to_string(report.commandWord());
  }
  // For 0x2001 reports the address of the second register pair picks the label; the position label
  // joins two bytes per coordinate, low byte first, so 0x34 then 0x12 reads as 4660.
  const auto pairs = registerPairs(report);
  const auto hex = [](int value) {
    char text[8];
    // %02X gives two upper-case hex digits, so 138 reads as 8A.
    std::snprintf(text, sizeof text, "%02X", value);
    return std::string(text);
  };
  switch (pairs.at(1).address) {
    case 0x52:
      return channel + " pattern " + hex(pairs[1].value);
    case 0x38:
      return channel + " colour " + hex(pairs[1].value) + hex(pairs[2].value) + hex(pairs[3].value);
    case 0x42:
      return channel + " at " + std::to_string(pairs[1].value | pairs[2].value << 8) + "," +
             std::to_string(pairs[3].value | pairs[4].value << 8);
    case 0x40:
      return channel + " cursor " + hex(pairs[1].value);
    default:
      return channel + " register " + hex(pairs[1].address);
  }
}

TEST(PageControlsTest, ShowingAPageSetsPatternCursorAndMarker) {
  struct Case {
    TMainForm::PageIndex page;
    std::vector<std::string> sent;
  };
  // setCurrentIndex only switches when the index changes, so each case must name a page other than
  // the one before it.
  const std::vector<Case> cases = {
      {TMainForm::kEdgeBlend1Page, {"CH2 pattern 00", "CH2 cursor 8A", "CH2 marker 1"}},
      {TMainForm::kVideoWallPage, {"CH2 pattern 00", "CH2 cursor 8A", "CH2 marker 0"}},
      {TMainForm::kEdgeBlend2Page, {"CH2 pattern 00", "CH2 cursor 8A", "CH2 marker 1"}},
      {TMainForm::kUniformityPage,
       {"CH2 pattern 00", "CH2 colour FFFFFF", "CH2 at 0,0", "CH2 cursor 8B", "CH2 marker 0"}},
      {TMainForm::kWarpAdjustPage,
       {"CH2 pattern 00", "CH2 colour FFFFFF", "CH2 at 0,0", "CH2 cursor 8B", "CH2 marker 0"}},
  };
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.connect();
  // The channel chosen here appears as CH2 in every description.
  window.switchTo(1);
  auto& pages = window.control<QTabWidget>("PCMain");
  for (const Case& c : cases) {
    SCOPED_TRACE(pages.tabText(c.page).toStdString());
    window.clearReceived();
    pages.setCurrentIndex(c.page);
    std::vector<std::string> sent;
    for (const sim::ReceivedReport& report : window.allReceived()) {
      sent.push_back(describe(report));
    }
    EXPECT_EQ(sent, c.sent);
  }
}

TEST(PageControlsTest, TheUniformityMarkerStaysOnTheOutput) {
  struct Case {
    int column, row, width, height;
    adjust::UniformityMarker marker;
  };
  // The middle rows fit 64 per step less 8 (1 gives 56, 29 gives 1848, 16 gives 1016); column 0
  // gives 0 rather than -8, and the last two cases land inside the far edges instead of past them.
  const std::vector<Case> cases = {
      {0, 0, 1920, 1080, {0, 0}},         {1, 1, 1920, 1080, {56, 56}},
      {30, 17, 1920, 1080, {1904, 1056}},  // both on or past the far edge
      {29, 16, 1920, 1080, {1848, 1016}}, {31, 19, 1984, 1216, {1968, 1184}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(adjust::uniformityMarkerPosition(c.column, c.row, c.width, c.height), c.marker)
        << c.column << "," << c.row;
  }
}

TEST(PageControlsTest, TheCommandLineOffersTheVirtualBoxAndHelp) {
  struct Case {
    QStringList arguments;
    bool virtualBox;
    bool message;
    bool error;
  };
  // Only --virtual-box turns the virtual box on; --help gives a message that is not an error, and
  // a misspelt option or a stray argument gives an error message.
  const std::vector<Case> cases = {
      {{}, false, false, false},        {{"--virtual-box"}, true, false, false},
      {{"--help"}, false, true, false}, {{"--virtual-bx"}, false, true, true},
      {{"box"}, false, true, true},
  };
  for (const Case& c : cases) {
    // The first entry stands for the program name, so only the entries after it are parsed as
    // options.
    const StartOptions options = parseStartOptions(QStringList{"korvel2"} + c.arguments);
    const std::string trace = c.arguments.join(' ').toStdString();
    EXPECT_EQ(options.virtualBox, c.virtualBox) << trace;
    EXPECT_EQ(!options.message.isEmpty(), c.message) << trace;
    EXPECT_EQ(options.messageIsError, c.error) << trace;
  }
}

}  // namespace
}  // namespace korvel2::testing
