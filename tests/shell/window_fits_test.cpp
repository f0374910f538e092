// The window in another language and another palette: German texts get the room they need and
// English keeps its layout; the selection marks and arrows stand out in a light and a dark
// palette.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "dark_palette.h"
#include "picture_scroll_bar.h"
#include "selection_marks.h"
#include "shell_test_support.h"

namespace korvel2 {
namespace {

using namespace korvel2::testing;

QByteArray germanSection() {
  QFile file(QStringLiteral(KORVEL2_GERMAN_TEXTS));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

// Every control the layout places, by name, with its place; not the scroll buttons Qt keeps,
// hidden, inside the tab bar.
std::vector<std::pair<QString, QRect>> layoutOf(const QWidget& window) {
  std::vector<std::pair<QString, QRect>> places;
  for (const QWidget* control : window.findChildren<QWidget*>()) {
    const QString name = control->objectName();
    if (!control->isWindow() && !name.isEmpty() && !name.startsWith("qt_") &&
        qobject_cast<const QTabBar*>(control->parentWidget()) == nullptr) {
      places.emplace_back(name, control->geometry());
    }
  }
  return places;
}

void showOnScreen(const WindowOnBox& window) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

TEST(WindowFitsTest, GermanTextsAreWholeEveryTabShowsAndEnglishKeepsItsLayout) {
  ProgramFolder english;
  auto made = english.openWindow();
  showOnScreen(made);
  const auto englishLayout = layoutOf(*made);
  const QSize englishSize = made->size();

  ProgramFolder folder;
  folder.write("Languages.ini", "[English]\nStr1=Warp Adjust\n\n" + germanSection());
  folder.write("System.ini", "[SYSTEM]\nUI=1\n");
  auto window = folder.openWindow();
  showOnScreen(window);
  ASSERT_EQ(window.control<QPushButton>("TntButton2").text(), "Einstellung laden");

  // Each caption is whole inside its control, and each control inside its parent from side to
  // side (a few group boxes stand a pixel over their page's top edge, as the layout was made).
  for (const QWidget* control : window->findChildren<QWidget*>()) {
    if (control->property("textNumber").toInt() == 0 || control->isHidden()) {
      continue;
    }
    const std::string name = control->objectName().toStdString();
    QString caption;
    int chrome = 0;
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
      caption = button->text();
      chrome = qobject_cast<const QPushButton*>(control)
                   ? 4
                   : control->style()->pixelMetric(QStyle::PM_IndicatorWidth);
    } else if (const auto* label = qobject_cast<const QLabel*>(control)) {
      caption = label->text();
    } else if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
      caption = group->title();
      chrome = 8;
    }
    if (!caption.isEmpty()) {
      EXPECT_LE(control->fontMetrics().horizontalAdvance(caption) + chrome, control->width())
          << name << " '" << caption.toStdString() << "'";
    }
    if (const QWidget* parent = control->parentWidget(); parent != nullptr) {
      EXPECT_TRUE(control->x() >= 0 && control->geometry().right() < parent->width())
          << name << " sticks out of " << parent->objectName().toStdString();
    }
  }
  // Every tab side by side in the tab bar, none behind its scroll buttons.
  const QTabBar& tabs = *window.control<QTabWidget>("PCMain").tabBar();
  for (int tab = 0; tab < tabs.count(); ++tab) {
    if (tabs.isTabVisible(tab)) {
      EXPECT_LE(tabs.tabRect(tab).right(), tabs.width() - 1) << "tab " << tab;
    }
  }
  EXPECT_GT(window->width(), englishSize.width()) << "the window grew for the German texts";
  EXPECT_LE(window->width(), 1280);
  EXPECT_EQ(window->height(), englishSize.height());

  // Back in English, every control is where the layout puts it.
  auto& languages = window.control<QComboBox>("UIComboBox");
  languages.setCurrentIndex(0);
  emit languages.activated(0);  // as the user's choice
  EXPECT_EQ(layoutOf(*window), englishLayout);
  EXPECT_EQ(window->size(), englishSize);
}

// A pixel of a control's picture as it is drawn now.
QColor pixelOf(QWidget& control, QPoint at) {
  return control.grab().toImage().pixelColor(at);
}

QPoint leftMiddle(const QWidget& control) {
  return {5, control.height() / 2};
}

// The checked channel and grid-mode buttons, the arrows and the focused picture bar stand at
// least 3:1 from what is around them, measured on the colours the window draws.
TEST(WindowFitsTest, SelectionMarksAndArrowsStandOutInALightAndADarkPalette) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark palette" : "default palette");
    ProgramFolder folder;
    auto window = folder.openWindow();
    window.connect();
    if (dark) {
      window->setPalette(darkPalette());
    }
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    for (const auto& [selected, neighbour] :
         {std::pair{"BtnCh1", "BtnCh2"}, std::pair{"WP2x2Btn", "WP3x3Btn"}}) {
      auto& on = window.control<QPushButton>(selected);
      auto& off = window.control<QPushButton>(neighbour);
      ASSERT_TRUE(on.isChecked()) << selected;
      ASSERT_FALSE(off.isChecked()) << neighbour;
      EXPECT_GE(contrastRatio(pixelOf(on, leftMiddle(on)), pixelOf(off, leftMiddle(off))), 3.0)
          << selected << " against " << neighbour;
    }

    auto& arrow = window.control<QPushButton>("BtnGridUp");
    const QPoint centre(arrow.width() / 2, arrow.height() / 2);
    EXPECT_GE(contrastRatio(pixelOf(arrow, centre), pixelOf(arrow, leftMiddle(arrow))), 3.0)
        << "the arrow against its button";

    window.control<QTabWidget>("PCMain").setCurrentIndex(TMainForm::kEdgeBlend1Page);
    PictureScrollBar* shown = nullptr;
    for (PictureScrollBar* bar : window->findChildren<PictureScrollBar*>()) {
      if (bar->isVisible() && bar->x() >= 2) {
        shown = bar;
        break;
      }
    }
    ASSERT_NE(shown, nullptr);
    PictureScrollBar& bar = *shown;
    const QColor around =
        pixelOf(*bar.parentWidget(), QPoint(bar.x() - 2, bar.y() + bar.height() / 2));
    bar.setFocus();
    ASSERT_TRUE(bar.hasFocus());
    EXPECT_GE(contrastRatio(pixelOf(bar, QPoint(0, bar.height() / 2)), around), 3.0)
        << "the focused bar's frame";
  }
}

TEST(WindowFitsTest, ContrastRatioFollowsTheWcagFormula) {
  EXPECT_DOUBLE_EQ(contrastRatio(Qt::black, Qt::white), 21.0);
  EXPECT_DOUBLE_EQ(contrastRatio(Qt::white, Qt::black), 21.0);
  EXPECT_DOUBLE_EQ(contrastRatio(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1.0);
  EXPECT_NEAR(contrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
}

// A palette whose highlight is close to its button colour marks with its text colour instead.
TEST(WindowFitsTest, AFaintHighlightGivesWayToTheTextColour) {
  QPalette faint;
  faint.setColor(QPalette::Button, QColor(0xef, 0xef, 0xef));
  faint.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
  faint.setColor(QPalette::ButtonText, Qt::black);
  faint.setColor(QPalette::Highlight, QColor(0xdd, 0xdd, 0xee));
  EXPECT_EQ(selectionMarkColour(faint), QColor(Qt::black));
  EXPECT_GE(contrastRatio(selectionMarkTextColour(faint), selectionMarkColour(faint)), 3.0);
}

}  // namespace
}  // namespace korvel2
