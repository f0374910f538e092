#pragma once

#include <QScrollBar>
#include <set>

namespace korvel2 {

// The scroll bar of the picture pages. Besides moving, it tells when the user ends a scroll
// gesture, which is when the box gets the slider's value: one command per gesture, with the
// final value. Qt has no signal for that: actionTriggered fires at the start of every step
// (every auto-repeat step of a held arrow or key included) and sliderReleased only ends a
// thumb drag, so the end is taken from the input events themselves:
//
// - mouse: the last button released after a press the bar took (thumb drag, arrow or trough
//   click, held with auto-repeat or not);
// - keyboard: a scroll key (arrows, Page Up/Down, Home, End) released, once after its
//   auto-repeat; or the focus leaving the bar while such a key is held;
// - wheel: a wheel event that moved the bar, or the end of a touchpad scroll that moved it;
// - the bar's own context menu: a scroll picked from it.
//
// A change made by the program (setValue) never ends a gesture.
//
// It also takes the keyboard focus on Tab and on a click, as the sliders of the pages are meant
// to be driven by the keyboard too, and the Left and Right keys move a horizontal bar left and
// right (Qt's scroll bars invert them along with the wheel).
class PictureScrollBar : public QScrollBar {
  Q_OBJECT

 public:
  explicit PictureScrollBar(QWidget* parent = nullptr);

 signals:
  // The user ended a scroll gesture; value() is final.
  void scrollEnded();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
#if QT_CONFIG(contextmenu)
  void contextMenuEvent(QContextMenuEvent* event) override;
#endif

 private:
  // A mouse press the bar acted on and whose release is still to come.
  bool m_mousePressed = false;
  // Scroll keys the bar acted on that are still held.
  std::set<int> m_keysHeld;
  // A touchpad scroll (between its begin and end phases) has moved the bar.
  bool m_wheelMoved = false;
};

}  // namespace korvel2
