#pragma once

#include <QScrollBar>
#include <QTimer>
#include <chrono>

namespace korvel2 {

// The scroll bar of the picture pages. Besides moving, it tells when the user ends a scroll
// gesture, which is when the box gets the slider's value: one command per gesture, with the
// final value. Qt has no signal for that: actionTriggered fires at the start of every step
// (every auto-repeat step of a held arrow or key included) and sliderReleased only ends a
// thumb drag, so the end is taken from the input events themselves:
//
// - mouse: the last button released after a press the bar took (thumb drag, arrow or trough
//   click, held with auto-repeat or not);
// - keyboard: kKeyGestureEndDelay after the last release of the scroll key (arrows, Page
//   Up/Down, Home, End) unless that key is pressed again before then, so the press and release
//   pairs of a held key's auto-repeat make one gesture; or at once when other input comes
//   first (see below), the focus leaves the bar or the bar is hidden;
// - wheel: a wheel event that moved the bar, or the end of a touchpad scroll that moved it;
// - the bar's own context menu: a scroll picked from it.
//
// A held key's auto-repeat is told from real presses by the timing alone: under X, Qt reports
// most of the releases between the repeats as real ones (QKeyEvent::isAutoRepeat() false), so
// the flag cannot be trusted.
//
// While a key gesture goes on, any other input of the application ends it at once, before that
// input does anything: a press of another key (a channel key, a reset key, another scroll key),
// a mouse button or a wheel anywhere. So the key gesture's value goes out first, for the channel
// it was made on, and the new gesture or action follows.
//
// A change made by the program (setValue) never ends a gesture.
//
// It also takes the keyboard focus on Tab and on a click, as the sliders of the pages are meant
// to be driven by the keyboard too, and the Left and Right keys move a horizontal bar left and
// right (Qt's scroll bars invert them along with the wheel).
class PictureScrollBar : public QScrollBar {
  Q_OBJECT

 public:
  // How long after the last release of a scroll key its gesture ends. Longer than the gaps
  // between a held key's repeats (25 to 40 ms on X's usual rates), short enough that the box
  // follows a single key press without a noticeable lag.
  static constexpr std::chrono::milliseconds kKeyGestureEndDelay{300};

  explicit PictureScrollBar(QWidget* parent = nullptr);
  ~PictureScrollBar() override;

 signals:
  // The user ended a scroll gesture; value() is final.
  void scrollEnded();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
#if QT_CONFIG(contextmenu)
  void contextMenuEvent(QContextMenuEvent* event) override;
#endif
  // Watches the application's input while a key gesture goes on.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void beginKeyGesture(int key);
  // Ends the key gesture now, if one goes on.
  void endKeyGesture();

  // A mouse press the bar acted on and whose release is still to come.
  bool m_mousePressed = false;
  // The scroll key of the key gesture going on; 0 when none goes on.
  int m_gestureKey = 0;
  // Runs from the gesture key's last release to the gesture's end (real time: it measures the
  // window system's key timing, not the box's).
  QTimer m_keyGestureEnd;
  // A touchpad scroll (between its begin and end phases) has moved the bar.
  bool m_wheelMoved = false;
};

}  // namespace korvel2
