/*
 * Sends synthetic mouse, wheel, context-menu and key input to the window. Each mouse-like input
 * first asks reaches() whether a user's input would get to the control past an open popup or modal
 * dialog, and is dropped if not; a release is always sent. Keys go to a QWindow through
 * qt_handleKeyEvent, with the text a keyboard layout would give, so they take the application's
 * normal key path.
 */
#include "user_input.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace korvel2::monkey::input {

namespace {

// The text a key press carries, as a keyboard layout would give it.
QString textOf(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z && modifiers == Qt::ControlModifier) {
      // Ctrl with a letter gives its control character: Ctrl+C is 'C' - 'A' + 1, that is 3.
      return QString(QChar(key - Qt::Key_A + 1));  // a control character
    }
    return {};
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) {
    const QChar letter(key);
    // Qt's letter key codes are the upper-case characters, so without Shift the text is lowered.
    return (modifiers & Qt::ShiftModifier) ? QString(letter) : QString(letter.toLower());
  }
  if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) {
    return QString(QChar(key));
  }
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return QStringLiteral("\r");
    case Qt::Key_Tab:
      return QStringLiteral("\t");
    case Qt::Key_Backspace:
      return QStringLiteral("\b");
    case Qt::Key_Escape:
      return QStringLiteral("\x1b");
    case Qt::Key_Delete:
      return QStringLiteral("\x7f");
    default:
      return {};
  }
}

}  // namespace

bool reaches(QWidget& control) {
  // A popup outside the target is closed with Escape and the input is dropped.
  if (QWidget* popup = QApplication::activePopupWidget();
      popup != nullptr && !popup->isAncestorOf(&control) && popup != &control) {
    QTest::keyClick(popup, Qt::Key_Escape);
    return false;
  }
  QWidget* modal = QApplication::activeModalWidget();
  // A modal dialog lets input reach only its own window's widgets.
  return modal == nullptr || modal == control.window() || modal->isAncestorOf(&control);
}

void click(QWidget& control, QPoint at, Qt::MouseButton button) {
  if (reaches(control)) {
    QTest::mouseClick(&control, button, Qt::NoModifier, at);
  }
}

void doubleClick(QWidget& control, QPoint at) {
  if (reaches(control)) {
    QTest::mouseDClick(&control, Qt::LeftButton, Qt::NoModifier, at);
  }
}

bool press(QWidget& control, QPoint at) {
  if (!reaches(control)) {
    return false;
  }
  QTest::mousePress(&control, Qt::LeftButton, Qt::NoModifier, at);
  return true;
}

void moveTo(QWidget& control, QPoint at) {
  if (reaches(control)) {
    QTest::mouseMove(&control, at);
  }
}

void release(QWidget& control, QPoint at) {
  // Even to a window a modal dialog has blocked meanwhile: the button goes up either way.
  QTest::mouseRelease(&control, Qt::LeftButton, Qt::NoModifier, at);
}

void wheel(QWidget& control, QPoint at, int angle, Qt::ScrollPhase phase) {
  if (!reaches(control)) {
    return;
  }
  const QPointF position(at);
  QWheelEvent event(position, control.mapToGlobal(position), QPoint(), QPoint(0, angle),
                    Qt::NoButton, Qt::NoModifier, phase, false);
  QApplication::sendEvent(&control, &event);
}

void contextMenu(QWidget& control, QPoint at) {
  if (!reaches(control)) {
    return;
  }
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, control.mapToGlobal(at));
  QApplication::sendEvent(&control, &event);
}

void key(QWindow& window, int key, Qt::KeyboardModifiers modifiers, int repeats) {
  const QString text = textOf(key, modifiers);
  qt_handleKeyEvent(&window, QEvent::KeyPress, key, modifiers, text);
  for (int repeat = 0; repeat < repeats; ++repeat) {
    // Each repeat is a release and press flagged as auto-repeat, as a held key gives; the final
    // release carries no flag.
    qt_handleKeyEvent(&window, QEvent::KeyRelease, key, modifiers, text, true);
    qt_handleKeyEvent(&window, QEvent::KeyPress, key, modifiers, text, true);
  }
  qt_handleKeyEvent(&window, QEvent::KeyRelease, key, modifiers, text);
}

void keyOn(QWidget& control, int key) {
  QTest::keyClick(&control, static_cast<Qt::Key>(key));
}

}  // namespace korvel2::monkey::input
