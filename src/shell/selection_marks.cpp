/*
 * Chooses a selection-mark colour that keeps enough contrast in a given palette and draws it
 * through a proxy style. Checked push buttons get a filled rounded bevel and a recoloured label,
 * and focused scroll bars get a frame. The colour helpers compute relative luminance and contrast,
 * fall back from the highlight to the button text colour, and pick label text that reads on the
 * mark. markSelections installs a single style instance, owned by the window, on the matching
 * buttons and picture bars.
 */
#include "selection_marks.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "picture_scroll_bar.h"

namespace korvel2 {

namespace {

// Width of the frame around a focused bar.
constexpr int kFocusFrameWidth = 2;

double relativeLuminance(const QColor& colour) {
  // Each sRGB channel in 0..1 is turned into linear light. Values up to 0.04045 lie on the
  // straight segment, and values above it follow the 2.4 power curve.
  const auto linear = [](double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  const QColor rgb = colour.toRgb();
  return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
         0.0722 * linear(rgb.blueF());
}

bool standsOut(const QColor& mark, const QPalette& palette) {
  return contrastRatio(mark, palette.color(QPalette::Button)) >= kMarkContrast &&
         contrastRatio(mark, palette.color(QPalette::Window)) >= kMarkContrast;
}

}  // namespace

double contrastRatio(const QColor& first, const QColor& second) {
  const double a = relativeLuminance(first);
  const double b = relativeLuminance(second);
  // The 0.05 offset keeps the ratio finite for black. White on black gives (1 + 0.05) / (0 + 0.05)
  // = 21.
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor selectionMarkColour(const QPalette& palette) {
  const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
  // The Active group is read whatever state the palette is in, so an inactive window keeps the
  // same mark colour.
  return standsOut(highlight, palette) ? highlight : palette.color(QPalette::ButtonText);
}

QColor selectionMarkTextColour(const QPalette& palette) {
  const QColor mark = selectionMarkColour(palette);
  const QColor highlighted = palette.color(QPalette::Active, QPalette::HighlightedText);
  // The highlighted-text colour is taken only when the mark is the highlight itself and that text
  // still reaches kMarkContrast on it.
  if (mark == palette.color(QPalette::Active, QPalette::Highlight) &&
      contrastRatio(highlighted, mark) >= kMarkContrast) {
    return highlighted;
  }
  // Whichever of the button's own colours reads best on the mark.
  const QColor button = palette.color(QPalette::Button);
  const QColor text = palette.color(QPalette::ButtonText);
  return contrastRatio(button, mark) >= contrastRatio(text, mark) ? button : text;
}

void SelectionMarksStyle::drawControl(ControlElement element, const QStyleOption* option,
                                      QPainter* painter, const QWidget* widget) const {
  const bool checked = option->state.testFlag(State_On);
  // Returning here skips the base style's bevel for checked buttons. Unchecked buttons and all
  // other elements fall through to the base style at the end.
  if (checked && element == CE_PushButtonBevel) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(option->palette.color(QPalette::ButtonText), 1));
    painter->setBrush(selectionMarkColour(option->palette));
    // The 1.5-pixel inset puts the 1-pixel antialiased outline on pixel centres, inside
    // option->rect.
    painter->drawRoundedRect(QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
    painter->restore();
    return;
  }
  const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
  if (checked && element == CE_PushButtonLabel && button != nullptr) {
    // The label is drawn from a copy whose ButtonText is replaced. The base style then paints the
    // text in the colour chosen for the mark, and the caller's option stays unchanged.
    QStyleOptionButton label = *button;
    label.palette.setColor(QPalette::ButtonText, selectionMarkTextColour(option->palette));
    QProxyStyle::drawControl(element, &label, painter, widget);
    return;
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void SelectionMarksStyle::drawComplexControl(ComplexControl control,
                                             const QStyleOptionComplex* option, QPainter* painter,
                                             const QWidget* widget) const {
  // The frame is painted after the base style, so it lies on top of the finished bar.
  QProxyStyle::drawComplexControl(control, option, painter, widget);
  if (control == CC_ScrollBar && option->state.testFlag(State_HasFocus)) {
    painter->save();
    const QColor mark = selectionMarkColour(option->palette);
    const QRect frame = option->rect;
    const int w = kFocusFrameWidth;
    painter->fillRect(QRect(frame.left(), frame.top(), frame.width(), w), mark);
    // In QRect, bottom() and right() are one less than top + height and left + width, hence the +
    // 1. Each strip lies kFocusFrameWidth pixels inside the rect.
    painter->fillRect(QRect(frame.left(), frame.bottom() + 1 - w, frame.width(), w), mark);
    painter->fillRect(QRect(frame.left(), frame.top(), w, frame.height()), mark);
    painter->fillRect(QRect(frame.right() + 1 - w, frame.top(), w, frame.height()), mark);
    painter->restore();
  }
}

void markSelections(QWidget& window) {
  // The proxy wraps a new instance of the application style, created by name. Parenting it to the
  // window deletes it along with the window.
  auto* style = new SelectionMarksStyle(QApplication::style()->name());
  style->setParent(&window);
  const auto mark = [style](QWidget* widget) { widget->setStyle(style); };
  for (QPushButton* button : window.findChildren<QPushButton*>()) {
    const QString name = button->objectName();
    const bool channel = name.startsWith(QLatin1String("BtnCh"));
    const bool gridMode =
        name.startsWith(QLatin1String("WP")) && name.endsWith(QLatin1String("Btn"));
    if (button->isCheckable() && (channel || gridMode)) {
      mark(button);
    }
  }
  for (PictureScrollBar* bar : window.findChildren<PictureScrollBar*>()) {
    mark(bar);
  }
}

}  // namespace korvel2
