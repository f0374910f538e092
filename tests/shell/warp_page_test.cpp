// The warp page through its real widgets against a virtual box: grid modes, point selection,
// moves, undo and reset end with the box holding the tables the grid gives; the preview shows
// the channel's grid.

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QSlider>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell_test_support.h"
#include "warp/warp_model.h"
#include "warp_preview_window.h"

namespace korvel2::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kRegisterWrite = 0x2001;
constexpr std::uint32_t kResetBoxWarp = 0x0101;

struct Tables {
  std::optional<link::WarpTable> x;
  std::optional<link::WarpTable> y;
};

// The tables the box applies to `channel` (none since it was made or reset).
Tables appliedTables(const WindowOnBox& window, int channel) {
  Tables tables;
  window.box->inspect([&](const box::BoxProtocol& box) {
    tables.x = box.channel(channel).appliedX;
    tables.y = box.channel(channel).appliedY;
  });
  return tables;
}

// The tables a channel of 1920 x 1080 must have after `edit`, built by a model of its own.
Tables referenceTables(const std::function<void(warp::WarpModel&)>& edit) {
  warp::WarpModel model;
  EXPECT_TRUE(model.SetOutputResolution(0, 1920, 1080).ok());
  edit(model);
  EXPECT_TRUE(model.BuildWarpTables(0).ok());
  return {model.XTable, model.YTable};
}

void expectBoxHolds(const WindowOnBox& window, int channel, const Tables& expected) {
  const Tables applied = appliedTables(window, channel);
  ASSERT_TRUE(applied.x && applied.y) << "no tables applied to CH " << channel + 1;
  EXPECT_TRUE(*applied.x == *expected.x) << "XTable of CH " << channel + 1;
  EXPECT_TRUE(*applied.y == *expected.y) << "YTable of CH " << channel + 1;
}

void click(const WindowOnBox& window, const char* button) {
  window.control<QAbstractButton>(button).click();
}

// Clicks a button whose handler streams tables and waits until the box has applied them.
void clickAndWaitForTables(const WindowOnBox& window, const char* button) {
  click(window, button);
  ASSERT_TRUE(waitFor([&] { return !window->deviceLink().TransferBusy(); }));
}

std::vector<std::vector<box::RegisterPair>> registerWrites(const WindowOnBox& window) {
  std::vector<std::vector<box::RegisterPair>> writes;
  for (const sim::ReceivedReport& report : window.received(kRegisterWrite)) {
    writes.push_back(registerPairs(report));
  }
  return writes;
}

const warp::ChannelWarp& channelWarp(const WindowOnBox& window, int channel) {
  return window->warpModel().channel(channel);
}

TEST(WarpPageTest, AMoveOntoItsNeighbourShowsTheLimitColourAndSendsNothingElse) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.connect();
  click(window, "WP17x17Btn");
  click(window, "BtnCursorRight");
  window.control<QSlider>("TBAdjustStep").setValue(64);

  // 120 + 64 is accepted; 248 reaches column 2 at 240 and stops 2 short of it, at 238.
  clickAndWaitForTables(window, "BtnGridRight");
  clickAndWaitForTables(window, "BtnGridRight");
  EXPECT_EQ(channelWarp(window, 0).GridOffset[1][0].x, 118);
  window.clearReceived();

  click(window, "BtnGridRight");

  const auto reports = window.allReceived();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(registerPairs(reports[0]), box::registers::cursorColour(0xFF, 0x80, 0x00));
  EXPECT_FALSE(window->deviceLink().TransferBusy());
  EXPECT_EQ(channelWarp(window, 0).GridOffset[1][0].x, 118);
  expectBoxHolds(window, 0, referenceTables([](warp::WarpModel& model) {
                   model.SetGridMode(0, 6);
                   model.channel(0).GridOffset[1][0].x = 118;
                   model.RenewGrid(0);
                 }));
}

TEST(WarpPageTest, AMoveAnUndoAndAResetEachLeaveTheBoxWithTheTablesOfTheGrid) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.connect();
  window.switchTo(1);
  window.clearReceived();

  // In the 2x2 mode a move takes the cursor's frame corner, without any colour.
  click(window, "BtnCursorRight");  // corner 1, top right
  window.clearReceived();
  clickAndWaitForTables(window, "BtnGridLeft");
  EXPECT_TRUE(window.received(kRegisterWrite).empty()) << "a corner move keeps the colour";
  const Tables cornerMoved = referenceTables([](warp::WarpModel& model) {
    model.channel(0).WarpCornerOffset[1].x = -8;
    model.RenewGrid(0);
  });
  expectBoxHolds(window, 1, cornerMoved);

  // In 3x3, the centre point right by 8, then up by 8; Escape stands for the right arrow.
  click(window, "WP3x3Btn");
  click(window, "BtnCursorRight");
  click(window, "BtnCursorDown");
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  window.clearReceived();
  QTest::keyClick(window.get(), Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return !window->deviceLink().TransferBusy(); }));
  EXPECT_EQ(registerWrites(window), (std::vector<std::vector<box::RegisterPair>>{
                                        box::registers::cursorColour(0xFF, 0xFF, 0xFF)}));
  const auto centreMoved = [](int dx, int dy) {
    return referenceTables([=](warp::WarpModel& model) {
      model.channel(0).WarpCornerOffset[1].x = -8;
      model.RenewGrid(0);
      model.selectGridMode(0, 1);
      model.channel(0).GridOffset[8][8] = {dx, dy};
      model.RenewGrid(0);
    });
  };
  expectBoxHolds(window, 1, centreMoved(8, 0));
  clickAndWaitForTables(window, "BtnGridUp");
  expectBoxHolds(window, 1, centreMoved(8, -8));

  // Undo takes the last move back: the cursor goes to its point first, then the tables.
  click(window, "BtnCursorLeft");
  window.clearReceived();
  clickAndWaitForTables(window, "BtnUndo");
  expectBoxHolds(window, 1, centreMoved(8, 0));
  const auto reports = window.allReceived();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(registerPairs(reports.front()), box::registers::cursorPosition(952, 532));
  EXPECT_EQ(channelWarp(window, 1).GridCursor, (warp::CursorPosition{8, 8}));

  // Reset: the box drops the channel's tables, the grid is back at its defaults, the mode, the
  // cursor and the other channels stay; the reset is one undo step.
  window.clearReceived();
  click(window, "BtnReset");
  const auto resets = window.received(kResetBoxWarp);
  ASSERT_EQ(resets.size(), 1u);
  EXPECT_EQ(resets[0].bytes[link::offset::kChannel], 1);
  EXPECT_FALSE(appliedTables(window, 1).x.has_value());
  EXPECT_EQ(channelWarp(window, 1).GridOffset, warp::OffsetGrid{});
  EXPECT_EQ(channelWarp(window, 1).GridMode, 1);
  EXPECT_EQ(channelWarp(window, 1).GridCursor, (warp::CursorPosition{8, 8}));
  clickAndWaitForTables(window, "BtnUndo");
  expectBoxHolds(window, 1, centreMoved(8, 0));
  EXPECT_EQ(channelWarp(window, 1).GridOffset[8][8], (warp::OffsetPair{8, 0}));
}

// Undo, Redo (button and Ctrl+Y) and a new move after an undo, with the box following.
TEST(WarpPageTest, RedoDoesAgainWhatUndoTookBackUntilANewMove) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.connect();
  click(window, "WP17x17Btn");
  click(window, "BtnCursorRight");
  const auto pointAt = [](int dx, int dy) {
    return referenceTables([=](warp::WarpModel& model) {
      model.SetGridMode(0, 6);
      model.channel(0).GridOffset[1][0] = {dx, dy};
      model.RenewGrid(0);
    });
  };
  clickAndWaitForTables(window, "BtnGridDown");
  clickAndWaitForTables(window, "BtnGridRight");
  clickAndWaitForTables(window, "BtnUndo");
  clickAndWaitForTables(window, "BtnUndo");
  expectBoxHolds(window, 0, pointAt(0, 0));

  clickAndWaitForTables(window, "BtnRedo");
  expectBoxHolds(window, 0, pointAt(0, 8));
  // Ctrl+Y on the warp page is Redo too.
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus != nullptr ? focus : window.get(), Qt::Key_Y, Qt::ControlModifier);
  ASSERT_TRUE(waitFor([&] { return !window->deviceLink().TransferBusy(); }));
  expectBoxHolds(window, 0, pointAt(8, 8));

  // A new move after an undo drops what could be redone.
  clickAndWaitForTables(window, "BtnUndo");
  clickAndWaitForTables(window, "BtnGridUp");
  expectBoxHolds(window, 0, pointAt(0, 0));
  window.clearReceived();
  click(window, "BtnRedo");
  EXPECT_TRUE(window.allReceived().empty());
  EXPECT_EQ(channelWarp(window, 0).GridOffset[1][0], (warp::OffsetPair{0, 0}));
  EXPECT_TRUE(window.control<QWidget>("BtnRedo").toolTip().contains("Ctrl+Y"));
}

// An undo builds the tables in the mode the move was made in, while the mode buttons keep
// showing the mode the channel is in; a channel switch shows the new channel's mode.
TEST(WarpPageTest, TheModeButtonsShowTheModeOfTheChannel) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.connect();
  const auto& modes = window.control<QButtonGroup>("GridModeButtons");

  click(window, "WP17x17Btn");
  click(window, "BtnCursorRight");
  clickAndWaitForTables(window, "BtnGridDown");
  clickAndWaitForTables(window, "BtnGridDown");
  click(window, "WP3x3Btn");
  clickAndWaitForTables(window, "BtnUndo");
  EXPECT_EQ(modes.checkedId(), 1);
  EXPECT_EQ(channelWarp(window, 0).GridMode, 1);
  expectBoxHolds(window, 0, referenceTables([](warp::WarpModel& model) {
                   model.SetGridMode(0, 6);
                   model.channel(0).GridOffset[1][0].y = 8;
                   model.RenewGrid(0);
                 }));

  click(window, "WP9x5Btn");
  window.switchTo(2);
  EXPECT_EQ(modes.checkedId(), 0);
  window.switchTo(0);
  EXPECT_EQ(modes.checkedId(), 4);
  EXPECT_EQ(channelWarp(window, 0).GridMode, 4);
}

TEST(WarpPageTest, ThePatternListShowsThePatternOnTheBoxAndColoursTheCursor) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.connect();
  window.switchTo(3);
  window.clearReceived();

  QTest::keyClick(&window.control<QComboBox>("CBPatternSel"), Qt::Key_M);  // "Magenta"

  const auto writes = registerWrites(window);
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0], box::registers::pattern(0x53));
  EXPECT_EQ(writes[1], box::registers::cursorColour(0xFF, 0x00, 0xFF));
  EXPECT_EQ(window.received(kRegisterWrite)[0].bytes[link::offset::kChannel], 3);
  EXPECT_EQ(channelWarp(window, 3).PatternIndex, 6);
}

// Image pixels of the preview's frame point (x, y) of a 1920 x 1080 frame.
QPoint imagePixel(double x, double y) {
  return {static_cast<int>(8 + x * 600 / 1920), static_cast<int>(8 + y * 350 / 1080)};
}

// How many pixels across (or down) the point drawn at `centre` covers: the run of pixels that
// are not white through it.
int drawnSize(const QImage& image, QPoint centre, bool across) {
  const QPoint step = across ? QPoint(1, 0) : QPoint(0, 1);
  const auto drawn = [&](QPoint p) {
    return image.valid(p) && image.pixelColor(p) != QColor(Qt::white);
  };
  int size = 1;
  for (QPoint p = centre + step; drawn(p); p += step) {
    ++size;
  }
  for (QPoint p = centre - step; drawn(p); p -= step) {
    ++size;
  }
  return size;
}

TEST(WarpPageTest, ThePreviewDrawsTheCursorPointLargeAndTheControlPointsRed) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.connect();
  click(window, "WP3x3Btn");
  click(window, "BtnCursorRight");
  click(window, "BtnCursorDown");                 // the centre, (960, 540)
  clickAndWaitForTables(window, "BtnGridRight");  // now at (968, 540)

  const auto expectPicture = [](const QImage& image) {
    const QPoint centre = imagePixel(968, 540);
    const QPoint side = imagePixel(480, 0);  // column 4: not a control column of 3x3
    EXPECT_EQ(image.pixelColor(centre), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(imagePixel(0, 0)), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(imagePixel(1920, 1080)), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(side), QColor(Qt::blue));
    // The cursor's square is 24 frame pixels wide and high, any other point's 16: at this
    // scale about 7.5 x 7.8 image pixels against 5 x 5.2.
    EXPECT_GE(drawnSize(image, centre, true), 8);
    EXPECT_GE(drawnSize(image, centre, false), 8);
    EXPECT_LE(drawnSize(image, side, true), 6);
    EXPECT_LE(drawnSize(image, side, false), 6);
    EXPECT_EQ(image.pixelColor(imagePixel(700, 300)), QColor(Qt::white));
  };
  const QPixmap image1 = window.control<QLabel>("Image1").pixmap();
  ASSERT_EQ(image1.size(), QSize(641, 369));
  expectPicture(image1.toImage());

  // The preview window shows the same picture, follows the channel and closes with its button.
  auto& previewButton = window.control<QPushButton>("BtnPreview");
  previewButton.click();
  auto& preview = window.control<WarpPreviewWindow>("WarpPreviewWindow");
  ASSERT_TRUE(preview.isVisible());
  EXPECT_EQ(preview.windowTitle(), "Warp Preview CH 1");
  // It opens shrunk to the room beside the main window, which depends on the screen; at the
  // picture's size it must show the same picture.
  preview.resize(image1.size());
  expectPicture(preview.grab().toImage());

  window.switchTo(2);
  ASSERT_TRUE(waitFor([&] { return preview.windowTitle() == "Warp Preview CH 3"; }));
  const QImage third = preview.grab().toImage();
  EXPECT_EQ(third.pixelColor(imagePixel(960, 540)), QColor(Qt::blue)) << "2x2: corners only";
  EXPECT_GE(drawnSize(third, imagePixel(0, 0), true), 8) << "the cursor is on the first point";

  preview.close();
  EXPECT_FALSE(previewButton.isChecked());
}

// Undo and reset change the tables the link is to stream: clicked while a move still waits for
// the box, they take their turn behind it. A move's transfer that has not begun yet takes the
// undo's tables, so the box gets the newest tables once and never an older state after them.
TEST(WarpPageTest, AnUndoOrAResetClickedDuringAMoveTakesItsTurnAndTheNewestTablesGoOut) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.connect();
  click(window, "WP17x17Btn");
  click(window, "BtnCursorDown");
  click(window, "BtnCursorRight");  // (1, 1)
  window.clearReceived();

  click(window, "BtnGridRight");
  ASSERT_TRUE(window->deviceLink().TransferBusy());
  clickAndWaitForTables(window, "BtnUndo");

  // The move: the cursor's colour, then one transfer (with the undo's tables); the undo: the
  // cursor's place and colour, each in its turn.
  const auto reports = window.allReceived();
  ASSERT_EQ(reports.size(), 1u + 85u + 1u + 1u);
  EXPECT_EQ(reports[0].commandWord(), kRegisterWrite);
  EXPECT_EQ(reports[85].commandWord(), 0x1003u);
  EXPECT_EQ(registerPairs(reports[86]), box::registers::cursorPosition(112, 59));
  EXPECT_EQ(reports[87].commandWord(), kRegisterWrite);
  expectBoxHolds(window, 0,
                 referenceTables([](warp::WarpModel& model) { model.SetGridMode(0, 6); }));

  click(window, "BtnGridRight");
  ASSERT_TRUE(window->deviceLink().TransferBusy());
  click(window, "BtnReset");
  EXPECT_EQ(window.allReceived().back().commandWord(), kResetBoxWarp);
  EXPECT_FALSE(appliedTables(window, 0).x.has_value()) << "the reset came after the tables";
}

// The box stops answering in the middle of a move or a Save to Box: the link's time-out ends
// the exchange, one warning names it, and the next such action works.
TEST(WarpPageTest, ABoxThatStopsAnsweringEndsAMoveOrASaveToBoxAndTheNextOneWorks) {
  struct Case {
    const char* button;
    const char* unanswered;
    std::uint32_t lastReport;  // of a complete exchange
  };
  const Case cases[] = {
      {"BtnGridDown", "The box did not answer (XTable chunk 0).", 0x1003},
      {"BtnSaveMap4", "The box did not answer (UniGainTable chunk 0).", 0x3001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ProgramFolder folder;
    auto window = folder.openWindow();
    window.connect();
    window.box->faults().stopAnswering();

    click(window, c.button);
    ASSERT_TRUE(window->deviceLink().TransferBusy());
    // Time passes until the link has timed out, tried to resynchronise and given up.
    ASSERT_TRUE(waitFor([&] {
      window.clock->advance(1s);
      return !window->deviceLink().TransferBusy();
    }));
    QMessageBox* warning = window.shownWarning();
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text(), c.unanswered);

    window.box->faults().stopAnswering(false);
    window.clearReceived();
    clickAndWaitForTables(window, c.button);
    const auto reports = window.allReceived();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().commandWord(), c.lastReport);
    EXPECT_EQ(window->findChildren<QMessageBox*>().size(), 1);
    EXPECT_EQ(warning->text(), c.unanswered) << "nothing more to tell";
  }
}

}  // namespace
}  // namespace korvel2::testing
