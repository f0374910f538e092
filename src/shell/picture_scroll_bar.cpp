#include "picture_scroll_bar.h"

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
  if (isScrollKey(key) && event->isAccepted()) {
    m_keysHeld.insert(key);
  }
}

void PictureScrollBar::keyReleaseEvent(QKeyEvent* event) {
  QScrollBar::keyReleaseEvent(event);
  // An auto-repeating key reports releases between its repeats; only the real one ends.
  if (!event->isAutoRepeat() && m_keysHeld.erase(event->key()) != 0) {
    emit scrollEnded();
  }
}

void PictureScrollBar::focusOutEvent(QFocusEvent* event) {
  QScrollBar::focusOutEvent(event);
  // The release of a held key goes wherever the focus went; the gesture ends here.
  if (!m_keysHeld.empty()) {
    m_keysHeld.clear();
    emit scrollEnded();
  }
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
