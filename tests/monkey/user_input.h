// Input as a user makes it: mouse presses, moves, releases and wheel turns on a control, keys
// on the window, which hands them to the control with the focus (auto-repeat as the platform
// reports it). Input goes through the application's notify and its event filters, so input the
// window holds off is dropped as it would be for a user.
//
// Like the platform, it does not deliver input to a window that a modal dialog blocks, and a
// press outside an open popup (a combo box's list) only closes the popup. Nothing here runs the
// event loop.
#pragma once

#include <QPoint>
#include <Qt>

class QWidget;
class QWindow;

namespace korvel2::monkey::input {

// Whether input for `control` would reach it now; if a popup of another window is open, it is
// closed (as the press would close it) and the input is lost.
bool reaches(QWidget& control);

void click(QWidget& control, QPoint at, Qt::MouseButton button = Qt::LeftButton);
void doubleClick(QWidget& control, QPoint at);
// A left-button press; false when it did not reach the control (release only after a true).
bool press(QWidget& control, QPoint at);
void moveTo(QWidget& control, QPoint at);
void release(QWidget& control, QPoint at);
// One wheel notch of `angle` eighths of a degree, or a touchpad scroll phase.
void wheel(QWidget& control, QPoint at, int angle, Qt::ScrollPhase phase = Qt::NoScrollPhase);
// The context menu a right click or the menu key asks for.
void contextMenu(QWidget& control, QPoint at);

// A key on `window`: pressed, `repeats` auto-repeated presses (each after an auto-repeat
// release, as X11 reports them), released.
void key(QWindow& window, int key, Qt::KeyboardModifiers modifiers, int repeats = 0);
// A key pressed and released on `control` itself (a popup list, a dialog).
void keyOn(QWidget& control, int key);

}  // namespace korvel2::monkey::input
