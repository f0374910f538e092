// The end of a scroll gesture on the picture pages' scroll bar, with real mouse, key and wheel
// events: every gesture ends exactly once, after its last step; a key gesture ends the delay
// after its key's last release, or at once when other input comes first; the program's changes
// end none.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "held_key.h"
#include "picture_scroll_bar.h"
#include "slider_parts.h"

namespace korvel2::testing {
namespace {

using namespace std::chrono_literals;

// Long enough past a key gesture's delay that a second end, if one were to come, has come.
constexpr auto kPastTheKeyDelay = PictureScrollBar::kKeyGestureEndDelay + 200ms;

// A bar of 0..100 with page steps of 10 next to an edit box that can take the focus from it.
// It counts the gesture ends and the value each one saw.
class GestureBar {
 public:
  GestureBar() {
    m_window.resize(260, 60);
    bar = new PictureScrollBar(&m_window);
    bar->setOrientation(Qt::Horizontal);
    bar->setGeometry(10, 10, 202, 16);
    bar->setRange(0, 100);
    bar->setSingleStep(1);
    bar->setPageStep(10);
    bar->setValue(50);
    other = new QLineEdit(&m_window);
    other->setGeometry(10, 34, 100, 20);
    QObject::connect(bar, &PictureScrollBar::scrollEnded, [this] { ends.push_back(bar->value()); });
    m_window.show();
    exposed = QTest::qWaitForWindowExposed(&m_window);
    bar->setFocus();
  }

  QPoint centreOf(QStyle::SubControl part) const { return testing::centreOf(*bar, part); }

  void key(QEvent::Type type, int key, bool autoRepeat = false) const {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(bar, &event);
  }

  void wheel(int angle, Qt::ScrollPhase phase = Qt::NoScrollPhase) const {
    const QPointF at(bar->width() / 2.0, bar->height() / 2.0);
    QWheelEvent event(at, bar->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, phase, false);
    QApplication::sendEvent(bar, &event);
  }

  // Waits until `count` gestures have ended; false if they do not within a few seconds.
  bool waitForEnds(std::size_t count) const {
    return QTest::qWaitFor([&] { return ends.size() >= count; });
  }

  PictureScrollBar* bar = nullptr;
  QLineEdit* other = nullptr;
  std::vector<int> ends;
  bool exposed = false;

 private:
  QWidget m_window;
};

struct GestureCase {
  const char* name;
  std::function<void(GestureBar&)> gesture;
  int ends;                       // how many gestures ended
  std::function<bool(int)> done;  // the value after the gesture
};

std::function<bool(int)> is(int expected) {
  return [expected](int value) { return value == expected; };
}

TEST(PictureScrollBarTest, EveryGestureEndsOnceWithItsFinalValue) {
  const std::vector<GestureCase> cases = {
      {"thumb dragged over several moves",
       [](GestureBar& g) {
         const QPoint thumb = g.centreOf(QStyle::SC_ScrollBarSlider);
         QTest::mousePress(g.bar, Qt::LeftButton, {}, thumb);
         QTest::mouseMove(g.bar, thumb + QPoint(20, 0));
         QTest::mouseMove(g.bar, thumb + QPoint(40, 0));
         QTest::mouseMove(g.bar, thumb + QPoint(500, 0));  // past the end: the thumb stops there
         QTest::mouseRelease(g.bar, Qt::LeftButton, {}, thumb + QPoint(500, 0));
       },
       1, is(100)},
      {"arrow held down until it repeats",
       [](GestureBar& g) {
         const QPoint arrow = g.centreOf(QStyle::SC_ScrollBarAddLine);
         QTest::mousePress(g.bar, Qt::LeftButton, {}, arrow);
         EXPECT_TRUE(QTest::qWaitFor([&] { return g.bar->value() >= 54; }));
         EXPECT_TRUE(g.ends.empty()) << "still held";
         QTest::mouseRelease(g.bar, Qt::LeftButton, {}, arrow);
       },
       1, [](int value) { return value >= 54; }},
      {"arrow clicked",
       [](GestureBar& g) {
         QTest::mouseClick(g.bar, Qt::LeftButton, {}, g.centreOf(QStyle::SC_ScrollBarSubLine));
       },
       1, is(49)},
      {"trough clicked",
       [](GestureBar& g) {
         QTest::mouseClick(g.bar, Qt::LeftButton, {}, g.centreOf(QStyle::SC_ScrollBarAddPage));
       },
       1, is(60)},
      {"arrow clicked at the end of the range",
       [](GestureBar& g) {
         g.bar->setValue(100);
         QTest::mouseClick(g.bar, Qt::LeftButton, {}, g.centreOf(QStyle::SC_ScrollBarAddLine));
       },
       1, is(100)},
      {"right button",
       [](GestureBar& g) {
         QTest::mousePress(g.bar, Qt::RightButton, {}, g.centreOf(QStyle::SC_ScrollBarAddLine));
         QTest::mouseRelease(g.bar, Qt::RightButton, {}, g.centreOf(QStyle::SC_ScrollBarAddLine));
       },
       0, is(50)},
      {"a key that does not scroll", [](GestureBar& g) { QTest::keyClick(g.bar, Qt::Key_A); }, 0,
       is(50)},
      {"key held while the focus moves away",
       [](GestureBar& g) {
         g.key(QEvent::KeyPress, Qt::Key_End);
         g.other->setFocus();
       },
       1, is(100)},
      {"wheel notch", [](GestureBar& g) { g.wheel(-120); }, 1,
       [](int value) { return value > 50; }},
      {"wheel at the end of the range",
       [](GestureBar& g) {
         g.bar->setValue(100);
         g.wheel(-120);
       },
       0, is(100)},
      {"touchpad scroll",
       [](GestureBar& g) {
         g.wheel(0, Qt::ScrollBegin);
         g.wheel(-120, Qt::ScrollUpdate);
         g.wheel(-120, Qt::ScrollUpdate);
         EXPECT_TRUE(g.ends.empty()) << "still scrolling";
         g.wheel(0, Qt::ScrollEnd);
       },
       1, [](int value) { return value > 51; }},
      {"scroll picked from the bar's menu",
       [](GestureBar& g) {
         QTimer::singleShot(0, [] {
           auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
           ASSERT_NE(menu, nullptr);
           for (QAction* action : menu->actions()) {
             if (action->text() == QStringLiteral("Left edge")) {
               QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
             }
           }
         });
         const QPoint at = g.centreOf(QStyle::SC_ScrollBarAddPage);
         QContextMenuEvent event(QContextMenuEvent::Mouse, at, g.bar->mapToGlobal(at));
         QApplication::sendEvent(g.bar, &event);
       },
       1, is(0)},
      {"changed by the program", [](GestureBar& g) { g.bar->setValue(7); }, 0, is(7)},
  };
  for (const GestureCase& c : cases) {
    SCOPED_TRACE(c.name);
    GestureBar g;
    ASSERT_TRUE(g.exposed);
    c.gesture(g);
    ASSERT_EQ(g.ends.size(), static_cast<std::size_t>(c.ends));
    EXPECT_TRUE(c.done(g.bar->value())) << "value " << g.bar->value();
    if (c.ends == 1) {
      EXPECT_EQ(g.ends[0], g.bar->value()) << "the gesture ends with its final value";
    }
  }
}

// A key gesture goes on while its key comes down again within the delay, whatever the events'
// auto-repeat flags say, and ends once, the delay after the key's last release.
TEST(PictureScrollBarTest, AKeyGestureEndsOnceTheDelayAfterItsLastRelease) {
  struct Case {
    const char* name;
    std::function<void(GestureBar&)> gesture;
    int value;
  };
  const std::vector<Case> cases = {
      {"Left", [](GestureBar& g) { QTest::keyClick(g.bar, Qt::Key_Left); }, 49},
      {"Up", [](GestureBar& g) { QTest::keyClick(g.bar, Qt::Key_Up); }, 49},
      {"Down", [](GestureBar& g) { QTest::keyClick(g.bar, Qt::Key_Down); }, 51},
      {"Page Up", [](GestureBar& g) { QTest::keyClick(g.bar, Qt::Key_PageUp); }, 40},
      {"Page Down", [](GestureBar& g) { QTest::keyClick(g.bar, Qt::Key_PageDown); }, 60},
      {"Home", [](GestureBar& g) { QTest::keyClick(g.bar, Qt::Key_Home); }, 0},
      {"End", [](GestureBar& g) { QTest::keyClick(g.bar, Qt::Key_End); }, 100},
      {"held, with repeats X reports as real presses and releases",
       [](GestureBar& g) { holdKeyAsX(*g.bar, Qt::Key_Right, 8); }, 59},
      {"held, with repeats flagged as auto-repeats",
       [](GestureBar& g) {
         g.key(QEvent::KeyPress, Qt::Key_Right);
         for (int repeat = 0; repeat < 3; ++repeat) {
           g.key(QEvent::KeyRelease, Qt::Key_Right, true);
           g.key(QEvent::KeyPress, Qt::Key_Right, true);
         }
         g.key(QEvent::KeyRelease, Qt::Key_Right);
       },
       54},
      {"pressed again within the delay",
       [](GestureBar& g) {
         QTest::keyClick(g.bar, Qt::Key_Down);
         QTest::qWait(static_cast<int>(PictureScrollBar::kKeyGestureEndDelay.count() / 3));
         QTest::keyClick(g.bar, Qt::Key_Down);
       },
       52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GestureBar g;
    ASSERT_TRUE(g.exposed);
    c.gesture(g);
    EXPECT_TRUE(g.ends.empty()) << "the last release does not end the gesture by itself";
    ASSERT_TRUE(g.waitForEnds(1));
    QTest::qWait(static_cast<int>(kPastTheKeyDelay.count()));
    EXPECT_EQ(g.ends, std::vector<int>{c.value});
    EXPECT_EQ(g.bar->value(), c.value);
  }
}

// Right pressed and released (51), then other input before the delay is over: the key gesture
// ends at once with its value, before the new input acts, and whatever the new input starts
// ends as it would have anyway.
TEST(PictureScrollBarTest, OtherInputEndsAPendingKeyGestureFirst) {
  struct Case {
    const char* name;
    std::function<void(GestureBar&)> input;
    std::vector<int> endsAtOnce;
    std::vector<int> endsAfterTheDelay;
  };
  const std::vector<Case> cases = {
      {"another scroll key", [](GestureBar& g) { QTest::keyClick(g.bar, Qt::Key_End); }, {51},
       {51, 100}},
      {"a key that does not scroll", [](GestureBar& g) { QTest::keyClick(g.bar, Qt::Key_A); },
       {51}, {51}},
      {"a key for another control", [](GestureBar& g) { QTest::keyClick(g.other, Qt::Key_A); },
       {51}, {51}},
      {"a trough click",
       [](GestureBar& g) {
         QTest::mouseClick(g.bar, Qt::LeftButton, {}, g.centreOf(QStyle::SC_ScrollBarAddPage));
       },
       {51, 61}, {51, 61}},
      {"a wheel notch", [](GestureBar& g) { g.wheel(120); }, {51, 48}, {51, 48}},
      {"a click elsewhere", [](GestureBar& g) { QTest::mouseClick(g.other, Qt::LeftButton); },
       {51}, {51}},
      {"the focus moving away", [](GestureBar& g) { g.other->setFocus(); }, {51}, {51}},
      {"the bar hidden", [](GestureBar& g) { g.bar->hide(); }, {51}, {51}},
      {"a change by the program", [](GestureBar& g) { g.bar->setValue(7); }, {}, {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GestureBar g;
    ASSERT_TRUE(g.exposed);
    QTest::keyClick(g.bar, Qt::Key_Right);
    c.input(g);
    EXPECT_EQ(g.ends, c.endsAtOnce);
    QTest::qWait(static_cast<int>(kPastTheKeyDelay.count()));
    EXPECT_EQ(g.ends, c.endsAfterTheDelay);
  }
}

}  // namespace
}  // namespace korvel2::testing
