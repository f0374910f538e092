#include "picture_scroll_bar.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace korvel2 {

namespace {

bool isScrollKey(int key) {
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
      return true;
    default:
      return false;
  }
}

}  // namespace

PictureScrollBar::PictureScrollBar(QWidget* parent) : QScrollBar(parent) {
  setFocusPolicy(Qt::StrongFocus);
  m_keyGestureEnd.setSingleShot(true);
  m_keyGestureEnd.setInterval(kKeyGestureEndDelay);
  connect(&m_keyGestureEnd, &QTimer::timeout, this, &PictureScrollBar::endKeyGesture);
}

PictureScrollBar::~PictureScrollBar() {
  // Nothing is sent from here: the window hides its bars (which ends a key gesture) before it
  // goes, and what the gesture would reach may be gone already.
  if (m_gestureKey != 0) {
    QCoreApplication::instance()->removeEventFilter(this);
  }
}

void PictureScrollBar::mousePressEvent(QMouseEvent* event) {
  QScrollBar::mousePressEvent(event);
  // The bar acted on the press when it grabbed the thumb or started stepping (an arrow or the
  // trough); a press it ignores (another button, an empty range) starts no gesture.
  if (isSliderDown() || repeatAction() != SliderNoAction) {
    m_mousePressed = true;
  }
}

void PictureScrollBar::mouseReleaseEvent(QMouseEvent* event) {
  QScrollBar::mouseReleaseEvent(event);
  if (m_mousePressed && event->buttons() == Qt::NoButton) {
    m_mousePressed = false;
    emit scrollEnded();
  }
}

void PictureScrollBar::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (orientation() == Qt::Horizontal && (key == Qt::Key_Left || key == Qt::Key_Right)) {
    const bool towardsMaximum = (key == Qt::Key_Right) != isRightToLeft();
    triggerAction(towardsMaximum ? SliderSingleStepAdd : SliderSingleStepSub);
    event->accept();
  } else {
    QScrollBar::keyPressEvent(event);
  }
  if (!isScrollKey(key) || !event->isAccepted()) {
    return;
  }
  if (key != m_gestureKey) {
    // The application filter has ended any gesture of another key already; this one is new.
    endKeyGesture();
    beginKeyGesture(key);
  }
  // The key is down again: a repeat of a held key, or a new press soon enough to go on with
  // the same gesture.
  m_keyGestureEnd.stop();
}

void PictureScrollBar::keyReleaseEvent(QKeyEvent* event) {
  QScrollBar::keyReleaseEvent(event);
  // Every release counts, whatever its auto-repeat flag says: the gesture ends unless the key
  // comes down again within the delay.
  if (m_gestureKey != 0 && event->key() == m_gestureKey) {
    m_keyGestureEnd.start();
  }
}

void PictureScrollBar::focusOutEvent(QFocusEvent* event) {
  QScrollBar::focusOutEvent(event);
  // The key's next press or release goes wherever the focus went; the gesture ends here.
  endKeyGesture();
}

void PictureScrollBar::hideEvent(QHideEvent* event) {
  QScrollBar::hideEvent(event);
  // A page switched away or the window closing: the value goes out now rather than later,
  // when the bar may belong to nothing the user sees.
  endKeyGesture();
}

bool PictureScrollBar::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
      // The gesture key's own presses come to keyPressEvent (or go to a map that consumes
      // them, which leaves the gesture as it is).
      if (static_cast<QKeyEvent*>(event)->key() != m_gestureKey) {
        endKeyGesture();
      }
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
      endKeyGesture();
      break;
    default:
      break;
  }
  return QScrollBar::eventFilter(watched, event);
}

void PictureScrollBar::beginKeyGesture(int key) {
  m_gestureKey = key;
  // Installed last, the filter sees the input before the window's own filters (the keyboard
  // map) act on it.
  QCoreApplication::instance()->installEventFilter(this);
}

void PictureScrollBar::endKeyGesture() {
  if (m_gestureKey == 0) {
    return;
  }
  m_gestureKey = 0;
  m_keyGestureEnd.stop();
  QCoreApplication::instance()->removeEventFilter(this);
  emit scrollEnded();
}

void PictureScrollBar::wheelEvent(QWheelEvent* event) {
  const int before = value();
  QScrollBar::wheelEvent(event);
  const bool moved = value() != before;
  // A mouse wheel's notch is a gesture of its own; a touchpad scroll is one from its begin to
  // its end phase. A wheel that cannot move the bar further (at an end of the range) is handed
  // on by Qt and ends nothing.
  switch (event->phase()) {
    case Qt::ScrollBegin:
      m_wheelMoved = moved;
      break;
    case Qt::ScrollUpdate:
      m_wheelMoved = m_wheelMoved || moved;
      break;
    case Qt::ScrollEnd: {
      const bool scrolled = m_wheelMoved || moved;
      m_wheelMoved = false;
      if (scrolled) {
        emit scrollEnded();
      }
      break;
    }
    case Qt::NoScrollPhase:
    case Qt::ScrollMomentum:
      if (moved) {
        emit scrollEnded();
      }
      break;
  }
}

#if QT_CONFIG(contextmenu)
void PictureScrollBar::contextMenuEvent(QContextMenuEvent* event) {
  const int before = value();
  QScrollBar::contextMenuEvent(event);  // runs the menu and the scroll picked from it
  if (value() != before) {
    emit scrollEnded();
  }
}
#endif

}  // namespace korvel2
