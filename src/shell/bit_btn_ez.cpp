/*
 * Draws the button's arrows in code: one left-pointing outline, rotated about the centre of its 16
 * x 16 box, filled in the palette's colours and kept as the icon's Normal and Disabled pixmaps.
 * Those pixmaps hold fixed colours, so a new arrow or a new palette redraws them.
 */
#include "bit_btn_ez.h"

#include <QEvent>
#include <QPainter>
#include <QPolygonF>

namespace korvel2 {

namespace {

constexpr int kGlyphSize = 16;

// The arrow pointing left, drawn in a 16 x 16 box: a head and a shaft.
QPolygonF leftArrowOutline() {
  return QPolygonF(
      {{1.5, 8.0}, {8.0, 1.5}, {8.0, 5.5}, {14.5, 5.5}, {14.5, 10.5}, {8.0, 10.5}, {8.0, 14.5}});
}

// Qt rotates clockwise on screen, so the left arrow turned by 90 degrees points up, by 180 right
// and by 270 down; a value outside the enum draws it unrotated.
qreal rotationOf(TBitBtnEZ::Arrow arrow) {
  switch (arrow) {
    case TBitBtnEZ::Left:
      return 0;
    case TBitBtnEZ::Up:
      return 90;
    case TBitBtnEZ::Right:
      return 180;
    case TBitBtnEZ::Down:
      return 270;
  }
  return 0;
}

void paintArrow(QPainter& painter, TBitBtnEZ::Arrow arrow, QPointF offset, const QColor& colour) {
  painter.save();
  painter.translate(offset);
  // Moving the origin to the box's centre (8, 8) before rotating, and back afterwards, turns the
  // arrow in place rather than about the corner; `offset` then shifts the whole glyph.
  painter.translate(kGlyphSize / 2.0, kGlyphSize / 2.0);
  painter.rotate(rotationOf(arrow));
  painter.translate(-kGlyphSize / 2.0, -kGlyphSize / 2.0);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawPolygon(leftArrowOutline());
  painter.restore();
}

}  // namespace

TBitBtnEZ::TBitBtnEZ(QWidget* parent) : QPushButton(parent) {
  setIconSize(QSize(kGlyphSize, kGlyphSize));
  // m_arrow already starts as Left, but the icon is first made here.
  setArrow(Left);
}

void TBitBtnEZ::setArrow(Arrow arrow) {
  m_arrow = arrow;
  drawIcon();
}

void TBitBtnEZ::drawIcon() {
  QIcon icon;
  icon.addPixmap(arrowGlyph(m_arrow, palette(), true), QIcon::Normal);
  icon.addPixmap(arrowGlyph(m_arrow, palette(), false), QIcon::Disabled);
  setIcon(icon);
}

QPixmap TBitBtnEZ::arrowGlyph(Arrow arrow, const QPalette& palette, bool enabled) {
  QPixmap glyph(kGlyphSize, kGlyphSize);
  glyph.fill(Qt::transparent);
  QPainter painter(&glyph);
  painter.setRenderHint(QPainter::Antialiasing);
  if (enabled) {
    paintArrow(painter, arrow, {0, 0}, palette.color(QPalette::Active, QPalette::ButtonText));
  } else {
    // The classic greyed look: a light relief one pixel down and right, the greyed text colour
    // on top.
    paintArrow(painter, arrow, {1, 1}, palette.color(QPalette::Disabled, QPalette::Light));
    paintArrow(painter, arrow, {0, 0}, palette.color(QPalette::Disabled, QPalette::ButtonText));
  }
  return glyph;
}

void TBitBtnEZ::changeEvent(QEvent* event) {
  QPushButton::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) {
    drawIcon();
  }
}

void TBitBtnEZ::leaveEvent(QEvent* event) {
  QPushButton::leaveEvent(event);
  emit mouseLeft();
}

}  // namespace korvel2
