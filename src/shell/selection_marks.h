// How the window marks what is selected so it stands out in any palette: the checked channel
// and grid-mode buttons are filled with the palette's highlight colour, and the picture bar
// with the keyboard focus gets a frame of it. Where the palette's highlight is too close to
// its button or window colour, the text colour takes its place, so the mark always stands at
// least 3:1 (WCAG contrast) from the controls around it.
#pragma once

#include <QColor>
#include <QProxyStyle>

class QPalette;
class QWidget;

namespace korvel2 {

// The WCAG contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double contrastRatio(const QColor& first, const QColor& second);

// The least contrast a selection mark keeps against the button and window colours.
inline constexpr double kMarkContrast = 3.0;

// The colour that marks a selection in `palette`, and the colour of text on it.
QColor selectionMarkColour(const QPalette& palette);
QColor selectionMarkTextColour(const QPalette& palette);

// The style of the marked controls: the window's own style, with the checked buttons filled
// with the mark colour and a focused scroll bar framed in it.
class SelectionMarksStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override;
};

// Gives the channel buttons, the grid-mode buttons and the picture bars of `window` their
// selection marks. The style belongs to `window`.
void markSelections(QWidget& window);

}  // namespace korvel2
