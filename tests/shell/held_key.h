// A key held down as X hands it to Qt, for the tests of the picture pages' scroll bars.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <chrono>

namespace korvel2::testing {

// The key pressed, then `repeats` times released and pressed again, then released for good,
// `gap` between any two events. None of them is flagged as an auto-repeat: under X, Qt reports
// most of a held key's repeats as real releases and presses.
inline void holdKeyAsX(QWidget& target, int key, int repeats,
                       std::chrono::milliseconds gap = std::chrono::milliseconds(30)) {
  const auto send = [&](QEvent::Type type) {
    QKeyEvent event(type, key, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
  };
  send(QEvent::KeyPress);
  for (int repeat = 0; repeat < repeats; ++repeat) {
    QTest::qWait(static_cast<int>(gap.count()));
    send(QEvent::KeyRelease);
    QTest::qWait(static_cast<int>(gap.count()));
    send(QEvent::KeyPress);
  }
  QTest::qWait(static_cast<int>(gap.count()));
  send(QEvent::KeyRelease);
}

}  // namespace korvel2::testing
