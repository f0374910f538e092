/*
 * Counts the live holds in file-wide state. The first hold installs one application-wide event
 * filter that swallows input and refuses close requests, and destroying the last hold removes and
 * deletes it.
 */
#include "input_hold.h"

#include <QCoreApplication>
#include <QEvent>

namespace korvel2 {

namespace {

// Drops the user's input events, for every object of the application.
class InputFilter : public QObject {
 public:
  // Returning true stops the event before it reaches its target; every other event goes on to the
  // default handling.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
        return true;
      case QEvent::Close:
        event->ignore();  // the window stays open until the wait is over
        return true;
      default:
        return QObject::eventFilter(watched, event);
    }
  }
};

// The number of InputHold objects alive; filter is non-null only while this is above zero.
int holds = 0;
InputFilter* filter = nullptr;

}  // namespace

InputHold::InputHold() {
  if (holds++ == 0) {
    filter = new InputFilter;
    QCoreApplication::instance()->installEventFilter(filter);
  }
}

InputHold::~InputHold() {
  if (--holds == 0) {
    QCoreApplication::instance()->removeEventFilter(filter);
    delete filter;
    filter = nullptr;
  }
}

bool InputHold::active() {
  return holds > 0;
}

}  // namespace korvel2
