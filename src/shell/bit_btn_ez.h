#pragma once

#include <QPushButton>

namespace korvel2 {

// A push button that shows a 16 x 16 arrow instead of a caption. The arrow is drawn in code
// in two versions, the normal one and a greyed one that Qt shows while the button is disabled,
// both in the colours of the button's palette, so it stays visible on a dark one.
// The button also reports when the pointer leaves it.
class TBitBtnEZ : public QPushButton {
  Q_OBJECT
  Q_PROPERTY(Arrow arrow READ arrow WRITE setArrow)

 public:
  enum Arrow { Left, Up, Down, Right };
  Q_ENUM(Arrow)

  explicit TBitBtnEZ(QWidget* parent = nullptr);

  Arrow arrow() const { return m_arrow; }
  void setArrow(Arrow arrow);

  // The glyph of an arrow in its normal or greyed (disabled) look, in `palette`'s colours.
  static QPixmap arrowGlyph(Arrow arrow, const QPalette& palette, bool enabled);

 signals:
  void mouseLeft();

 protected:
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void drawIcon();

  Arrow m_arrow = Left;
};

}  // namespace korvel2
