/*
 * Checks the main window's fixed start state, how it reacts to the first device change with and
 * without a box, the release of the box on close, the mapping of text numbers to controls, the
 * Escape shortcut, the arrow buttons and the handling of exceptions that escape an event handler.
 * Windows come from ProgramFolder in the test support, and tests that need the box connect through
 * the returned handle before acting. ThrowingReceiver and answerNextMessageBox drive the exception
 * check without a main window: a queued timer answers the message box that must appear while the
 * event is being sent.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <map>
#include <set>

#include "bit_btn_ez.h"
#include "shell_test_support.h"

namespace korvel2::testing {
namespace {

// Hidden tabs are skipped, so the result is what the user sees, in tab order.
QStringList visibleTabs(const QTabWidget& pages) {
  QStringList tabs;
  for (int index = 0; index < pages.count(); ++index) {
    if (pages.isTabVisible(index)) {
      tabs << pages.tabText(index);
    }
  }
  return tabs;
}

TEST(MainFormTest, ComesUpInItsStartState) {
  ProgramFolder folder;
  auto window = folder.openWindow();

  EXPECT_EQ(window->windowTitle(), "Korvel2 BETA 14");
  // The controls' 672 x 410, and the status line below them.
  const QSize size(672, 410 + TMainForm::kStatusLineHeight);
  EXPECT_EQ(window->minimumSize(), size);
  EXPECT_EQ(window->maximumSize(), size);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(window->font().family(), "Segoe UI");
  EXPECT_EQ(window->font().pixelSize(), 13);

  auto& pages = control<QTabWidget>(*window, "PCMain");
  // All six pages exist, but only three tabs show at start.
  EXPECT_EQ(pages.count(), 6);
  EXPECT_EQ(visibleTabs(pages), QStringList({"Warp Adjust", "Video Wall", "Uniformity"}));
  EXPECT_EQ(pages.currentIndex(), 0);
  EXPECT_EQ(pages.tabText(5), "Velta Reg");
  // The last page is present by name but cannot be chosen.
  EXPECT_FALSE(pages.isTabEnabled(5));

  // The channel buttons have ids 0 to 3; none is checked and all are disabled until a box is
  // connected.
  const auto& channels = control<QButtonGroup>(*window, "ChannelButtons");
  EXPECT_TRUE(channels.exclusive());
  EXPECT_EQ(channels.checkedButton(), nullptr);
  for (int channel = 0; channel < 4; ++channel) {
    const QAbstractButton* button = channels.button(channel);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->objectName(), QString("BtnCh%1").arg(channel + 1));
    EXPECT_TRUE(button->isCheckable());
    EXPECT_FALSE(button->isEnabled());
  }

  EXPECT_EQ(control<QLabel>(*window, "ResInfo").text(), "^__^");
  EXPECT_EQ(control<QPlainTextEdit>(*window, "TntMemo1").toPlainText(), "TntMemo1\nSize:2312");
  EXPECT_EQ(control<QPushButton>(*window, "LinkBtn").text(), "Connect");
  const auto& pattern = control<QComboBox>(*window, "CBPatternSel");
  EXPECT_EQ(pattern.count(), 8);
  EXPECT_EQ(pattern.currentText(), "Off");
  EXPECT_EQ(pattern.itemText(7), "Yellow");
  EXPECT_EQ(control<QLabel>(*window, "Image1").pixmap().size(), QSize(641, 369));
  EXPECT_TRUE(control<QAbstractButton>(*window, "CBMarker").isChecked());

  const auto& grid = control<QTableWidget>(*window, "RegGrid");
  // The body is 16 by 16 cells with a header row and column, and the header at row or column n
  // shows n - 1 in two hex digits: row 11 shows 0A, column 16 shows 0F, and every body cell starts
  // at 00.
  ASSERT_EQ(grid.rowCount(), 17);
  ASSERT_EQ(grid.columnCount(), 17);
  EXPECT_EQ(grid.item(0, 1)->text(), "00");
  EXPECT_EQ(grid.item(0, 16)->text(), "0F");
  EXPECT_EQ(grid.item(11, 0)->text(), "0A");
  EXPECT_EQ(grid.item(16, 16)->text(), "00");
  // Header cells are read-only and body cells are editable.
  EXPECT_FALSE(grid.item(0, 3)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(grid.item(3, 3)->flags() & Qt::ItemIsEditable);
}

// The first device-list change after start-up resets the window to its unconnected look: the
// edge-blend pages come back, and the connect button works only with a box present.
TEST(MainFormTest, TheFirstDeviceChangeShowsTheBlendPagesAndFindsTheBox) {
  // Both runs must look the same, except for whether the connect button is enabled.
  for (const bool plugged : {true, false}) {
    SCOPED_TRACE(plugged ? "box present" : "no box");
    ProgramFolder folder;
    // The second argument decides whether the simulated box is plugged in.
    auto window = folder.openWindow(box::BoxConfig::fourChannelPreset(), plugged);
    window.settle();

    const auto& pages = window.control<QTabWidget>("PCMain");
    EXPECT_EQ(visibleTabs(pages), QStringList({"Warp Adjust", "Video Wall", "Edge Blend 1",
                                               "Edge Blend 2", "Uniformity"}));
    EXPECT_EQ(pages.currentIndex(), 0);
    const auto& link = window.control<QPushButton>("LinkBtn");
    EXPECT_EQ(link.isEnabled(), plugged);
    EXPECT_EQ(link.text(), "Connect");
    for (const QAbstractButton* button : window.control<QButtonGroup>("ChannelButtons").buttons()) {
      EXPECT_FALSE(button->isEnabled());
    }
    EXPECT_EQ(window.control<QLabel>("ResInfo").text(), "^__^");
    EXPECT_EQ(window.control<QLabel>("STOutputRes").text(), "----x----");
    // Nothing was sent to the box during the change.
    EXPECT_TRUE(window.allReceived().empty());
  }
}

TEST(MainFormTest, ClosingWhileConnectedLetsGoOfTheBoxFirst) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.connect();

  // Closing must release the box, leaving the window unconnected.
  window->close();

  EXPECT_FALSE(window->Connected());
  // The box was returned to normal on all four channels and is free for the next program.
  ASSERT_TRUE(window.waitForRelease());
  // Exactly four reports with command word 0x2001 count as the release.
  EXPECT_EQ(window.received(0x2001).size(), 4u);
}

// Every text number belongs to exactly one control: the pattern list takes 7..14 as its items
// and 79 is the connect button's second caption.
TEST(MainFormTest, EveryTextNumberHasExactlyOneControl) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  std::map<int, QStringList> controlsByNumber;
  for (const QWidget* widget : window->findChildren<QWidget*>()) {
    if (const int number = widget->property("textNumber").toInt(); number != 0) {
      controlsByNumber[number] << widget->objectName();
    }
  }
  // Numbers 8 to 14 and 79 must have no control, and every other number from 1 to 86 must have
  // exactly one; a number no control carries yields an empty list and fails with size 0.
  for (int number = 1; number <= 86; ++number) {
    const bool owned = (number < 8 || number > 14) && number != 79;
    const QStringList names = controlsByNumber[number];
    EXPECT_EQ(names.size(), owned ? 1 : 0)
        << "text " << number << ": " << names.join(", ").toStdString();
  }
}

TEST(MainFormTest, EscapeClicksTheGridRightButtonOnlyOnTheWarpPage) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  // The window must be shown and active for the key clicks to reach its shortcut handling.
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QSignalSpy clicks(&control<QPushButton>(*window, "BtnGridRight"), &QPushButton::clicked);
  auto& pages = control<QTabWidget>(*window, "PCMain");

  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_EQ(clicks.count(), 1);

  // Escape with Shift does not count.
  QTest::keyClick(window.get(), Qt::Key_Escape, Qt::ShiftModifier);
  EXPECT_EQ(clicks.count(), 1);

  // On another page plain Escape clicks nothing; back on the warp page it works again.
  pages.setCurrentIndex(TMainForm::kVideoWallPage);
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_EQ(clicks.count(), 1);

  pages.setCurrentIndex(TMainForm::kWarpAdjustPage);
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_EQ(clicks.count(), 2);
}

TEST(MainFormTest, ArrowButtonsShowTheirOwnArrowAndAGreyedOne) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  // Each of the twelve cursor, grid and uniformity arrow buttons is paired with the arrow it must
  // show.
  const std::map<const char*, TBitBtnEZ::Arrow> arrows = {
      {"BtnCursorLeft", TBitBtnEZ::Left}, {"BtnCursorUp", TBitBtnEZ::Up},
      {"BtnCursorDown", TBitBtnEZ::Down}, {"BtnCursorRight", TBitBtnEZ::Right},
      {"BtnGridLeft", TBitBtnEZ::Left},   {"BtnGridUp", TBitBtnEZ::Up},
      {"BtnGridDown", TBitBtnEZ::Down},   {"BtnGridRight", TBitBtnEZ::Right},
      {"BtnUniCurLeft", TBitBtnEZ::Left}, {"BtnUniCurCurUp", TBitBtnEZ::Up},
      {"BtnUniCurDown", TBitBtnEZ::Down}, {"BtnUniCurRight", TBitBtnEZ::Right}};
  for (const auto& [name, arrow] : arrows) {
    EXPECT_EQ(control<TBitBtnEZ>(*window, name).arrow(), arrow) << name;
  }

  // Raw pixel bytes go into a set, so identical pictures collapse; eight entries prove that all
  // four directions in both states differ.
  std::set<QByteArray> glyphs;
  for (auto arrow : {TBitBtnEZ::Left, TBitBtnEZ::Up, TBitBtnEZ::Down, TBitBtnEZ::Right}) {
    for (bool enabled : {true, false}) {
      const QImage glyph = TBitBtnEZ::arrowGlyph(arrow, QApplication::palette(), enabled).toImage();
      EXPECT_EQ(glyph.size(), QSize(16, 16));
      glyphs.insert(QByteArray(reinterpret_cast<const char*>(glyph.constBits()),
                               static_cast<int>(glyph.sizeInBytes())));
    }
  }
  EXPECT_EQ(glyphs.size(), 8u) << "every direction and state needs its own picture";

  auto& button = control<TBitBtnEZ>(*window, "BtnGridUp");
  QSignalSpy left(&button, &TBitBtnEZ::mouseLeft);
  // A Leave event sent straight to the button must emit mouseLeft once.
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&button, &leave);
  EXPECT_EQ(left.count(), 1);
}

// Receives one kind of event and throws from its handler.
class ThrowingReceiver : public QObject {
 public:
  // Three private event numbers above QEvent::User: one throws a standard exception, one throws an
  // int, and one only counts.
  static constexpr QEvent::Type kThrowStd = QEvent::Type(QEvent::User + 1);
  static constexpr QEvent::Type kThrowOther = QEvent::Type(QEvent::User + 2);
  static constexpr QEvent::Type kCount = QEvent::Type(QEvent::User + 3);
  int handled = 0;

  // Any other event type goes on to QObject's own handling.
  bool event(QEvent* event) override {
    if (event->type() == kThrowStd) {
      throw std::runtime_error("Division by zero");
    }
    if (event->type() == kThrowOther) {
      throw 42;
    }
    if (event->type() == kCount) {
      ++handled;
      return true;
    }
    return QObject::event(event);
  }
};

// Answers the next message box and reports what it said.
QString answerNextMessageBox(QEvent::Type eventType, QObject& receiver) {
  // Stays at this text if no modal box is active when the timer runs.
  QString shown = "(no message box)";
  // The zero timer is queued before the event is sent, and sendEvent runs synchronously, so the
  // timer can only fire if a modal message box runs its own event loop during delivery; it then
  // reads that box and accepts it so delivery can return.
  QTimer::singleShot(0, [&shown] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      // Only a critical box counts, and its text is what is reported.
      shown = box->icon() == QMessageBox::Critical ? box->text() : "(not an error box)";
      box->accept();
    }
  });
  QEvent event(eventType);
  QCoreApplication::sendEvent(&receiver, &event);
  return shown;
}

TEST(MainFormTest, AnExceptionEscapingAHandlerIsShownAndTheProgramGoesOn) {
  ThrowingReceiver receiver;
  EXPECT_EQ(answerNextMessageBox(ThrowingReceiver::kThrowStd, receiver), "Division by zero");
  // An exception that is not a std::exception must bring up a box with empty text.
  EXPECT_EQ(answerNextMessageBox(ThrowingReceiver::kThrowOther, receiver), "");

  // A posted event is still handled after both throws, so event delivery carries on.
  QCoreApplication::postEvent(&receiver, new QEvent(ThrowingReceiver::kCount));
  QCoreApplication::sendPostedEvents(&receiver);
  EXPECT_EQ(receiver.handled, 1);
}

}  // namespace
}  // namespace korvel2::testing
