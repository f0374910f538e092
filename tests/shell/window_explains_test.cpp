// The window explains itself: the status line's states, the log window, the tooltips of every
// control and the warp page's readout and typed offset, through the real widgets.

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabBar>
#include <QStackedWidget>

#include "control_tooltips.h"
#include "link_status.h"
#include "log_window.h"
#include "shell_test_support.h"
#include "warp/warp_model.h"

namespace korvel2::testing {
namespace {

QString status(const WindowOnBox& window) {
  return window.control<QLabel>("LinkStatus").text();
}

// --- The status line -------------------------------------------------------------------------

TEST(StatusLineTest, TellsNoBoxThenConnectedWithVersionAndChannelsThenUnplugged) {
  ProgramFolder folder;
  auto window = folder.openWindow(box::BoxConfig::fourChannelPreset(), false);
  ASSERT_TRUE(waitFor([&] { return status(window).contains("No box found"); }));
  EXPECT_TRUE(status(window).contains("0416:FE01"));

  window.box->plug();
  ASSERT_TRUE(waitFor([&] { return status(window).contains("Box found"); }));

  window.connect();
  EXPECT_EQ(status(window), "Connected, firmware version 517, 4 channels.");

  window.box->unplug();
  ASSERT_TRUE(waitFor([&] { return !window->Connected(); }));
  EXPECT_TRUE(status(window).startsWith("Box unplugged")) << status(window).toStdString();
}

TEST(StatusLineTest, NamesWhatTheLastTransferOrSaveAchievedAndAUserDisconnectIsNoLoss) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.connect();
  window.switchTo(1);
  EXPECT_TRUE(status(window).endsWith("CH 2 tables applied.")) << status(window).toStdString();

  window.control<QPushButton>("BtnSaveMap9").click();
  EXPECT_EQ(status(window), "Sending to the box…") << "busy text while the link works";
  window.settleLink();
  EXPECT_EQ(status(window), "Connected, firmware version 517, 4 channels. Saved to slot 10.");

  window.control<QPushButton>("LinkBtn").click();
  // Once the link has written the box's last reports.
  EXPECT_TRUE(waitFor([&] { return status(window).startsWith("Box found"); }))
      << status(window).toStdString();
}

// The states the virtual box cannot produce (a node without access rights) and the progress of a
// running exchange, which an instant box passes too quickly to see.
TEST(StatusLineTest, WordsOpenFailuresAndProgress) {
  LinkStatus denied;
  denied.boxPresenceChanged(true);
  denied.connecting();
  denied.openProblem("Cannot open /dev/hidraw3: Permission denied");
  denied.connectionChanged(false);
  EXPECT_TRUE(denied.text().contains("no access rights"));
  EXPECT_TRUE(denied.text().contains("docs/70-tavrix-box.rules"));
  EXPECT_TRUE(denied.text().contains(
      "sudo udevadm control --reload && sudo udevadm trigger, or replug the box"));

  LinkStatus busy;
  busy.boxPresenceChanged(true);
  busy.connecting();
  busy.openProblem("Cannot open /dev/hidraw3: Device or resource busy");
  busy.connectionChanged(false);
  EXPECT_EQ(busy.text(), "Box found but not opened: Cannot open /dev/hidraw3: Device or "
                         "resource busy");

  LinkStatus sending;
  sending.connecting();
  sending.connectionChanged(true);
  sending.busyChanged(true);
  sending.exchangeProgress(link::ExchangeKind::WarpTable, 1, 100, 250);
  EXPECT_EQ(sending.text(), "Sending CH 2 tables… 40 %");
  sending.exchangeProgress(link::ExchangeKind::SaveToBox, 4, 7, 14);
  EXPECT_EQ(sending.text(), "Saving to slot 5… 50 %");
  sending.busyChanged(false);
  EXPECT_EQ(sending.text(), "Connected.");
}

// --- The log window --------------------------------------------------------------------------

TEST(LogWindowTest, ShowsTheLogSoFarAndEveryLineAfterBesideTheMainWindow) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window->show();
  // At the screen's top left, so even the offscreen platform's small screen has room below.
  window->move(window->screen()->availableGeometry().topLeft());
  window.connect();
  const QString before = window.control<QPlainTextEdit>("TntMemo1").toPlainText();
  ASSERT_TRUE(before.contains("Ver :517"));

  window.control<QPushButton>("LogBtn").click();
  LogWindow* log = window->logWindow();
  ASSERT_NE(log, nullptr);
  EXPECT_TRUE(log->isVisible());
  EXPECT_FALSE(log->isModal());
  EXPECT_EQ(log->view().toPlainText(), before);
  EXPECT_FALSE(log->frameGeometry().intersects(window->frameGeometry()));

  window->AppendLog("a later line");
  EXPECT_EQ(log->view().toPlainText(),
            window.control<QPlainTextEdit>("TntMemo1").toPlainText());
}

// --- Tooltips --------------------------------------------------------------------------------

TEST(TooltipTest, EveryVisibleControlOfTheWindowAndItsPagesHasOne) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.settle();
  const QRect client(0, 0, window->width(), window->height());
  QStringList untipped;
  for (QWidget* control : window->findChildren<QWidget*>()) {
    const bool isControl =
        qobject_cast<QAbstractButton*>(control) || qobject_cast<QComboBox*>(control) ||
        qobject_cast<QAbstractSlider*>(control) || qobject_cast<QLineEdit*>(control) ||
        qobject_cast<QAbstractSpinBox*>(control);
    // Parts Qt makes inside a control (a combo box's list, the tab bar's scroll buttons) are
    // not the window's controls.
    if (!isControl || control->objectName().isEmpty() ||
        control->objectName().startsWith("qt_") || qobject_cast<QTabBar*>(control->parent())) {
      continue;
    }
    // Visible on its page (pages not shown count), inside the client area.
    QWidget* page = control->parentWidget();
    while (page && page->parentWidget() && !qobject_cast<QStackedWidget*>(page->parentWidget())) {
      page = page->parentWidget();
    }
    const QRect placed(control->mapTo(window.get(), QPoint(0, 0)), control->size());
    const bool onPage = page && qobject_cast<QStackedWidget*>(page->parentWidget());
    const bool visible = onPage ? control->isVisibleTo(page) : control->isVisibleTo(window.get());
    if (!visible || (!onPage && !client.intersects(placed))) {
      continue;
    }
    if (control->toolTip().isEmpty()) {
      untipped << control->objectName();
    }
  }
  EXPECT_TRUE(untipped.isEmpty()) << untipped.join(' ').toStdString();
  // Every name in the table is a control of the window: a renamed one is noticed.
  EXPECT_TRUE(applyControlTooltips(*window).isEmpty());
  EXPECT_TRUE(window.control("BtnCh2").toolTip().contains("Ctrl+Alt+2"));
  EXPECT_TRUE(window.control("BtnReset").toolTip().contains("Ctrl+Shift+R"));
}

// --- The selected point ----------------------------------------------------------------------

TEST(PointReadoutTest, FollowsSelectionAndMovesAndATypedOffsetIsOneUndoStep) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.connect();
  auto& info = window.control<QLabel>("STPointInfo");
  auto& offsetX = window.control<QLineEdit>("EdOffsetX");
  auto& offsetY = window.control<QLineEdit>("EdOffsetY");

  window.control<QPushButton>("WP5x5Btn").click();
  window.control<QPushButton>("BtnCursorRight").click();
  window.control<QPushButton>("BtnCursorDown").click();
  EXPECT_TRUE(info.text().startsWith("Point 2, 2 of 5x5")) << info.text().toStdString();
  const warp::ChannelWarp& warp = window->warpModel().channel(0);
  const auto [column, row] = warp.GridCursor;
  const float startX = warp.GridPos[column][row].x;
  EXPECT_TRUE(info.text().contains(QString("at %1,").arg(startX, 0, 'f', 1))) << info.text().toStdString();

  window.control<QPushButton>("BtnGridRight").click();  // the step: 8 pixels
  window.settleLink();
  EXPECT_TRUE(info.text().contains("offset 8, 0")) << info.text().toStdString();
  EXPECT_EQ(offsetX.text(), "8");

  window.clearReceived();
  offsetX.setText("-5");
  offsetY.setText("12");
  QTest::keyClick(&offsetY, Qt::Key_Return);
  window.settleLink();
  EXPECT_EQ(warp.GridOffset[column][row].x, -5);
  EXPECT_EQ(warp.GridOffset[column][row].y, 12);
  EXPECT_TRUE(info.text().contains("offset -5, 12")) << info.text().toStdString();
  EXPECT_TRUE(window.receivedAny(0x1003)) << "the tables were sent and applied";

  window.control<QPushButton>("BtnUndo").click();  // the typed move, both axes at once
  window.settleLink();
  EXPECT_EQ(warp.GridOffset[column][row].x, 8);
  EXPECT_EQ(warp.GridOffset[column][row].y, 0);
  EXPECT_EQ(offsetY.text(), "0");

  offsetX.setText("-");  // no number: nothing moves, the offset shows again
  QTest::keyClick(&offsetX, Qt::Key_Return);
  EXPECT_EQ(warp.GridOffset[column][row].x, 8);
  EXPECT_EQ(offsetX.text(), "8");
}

}  // namespace
}  // namespace korvel2::testing
