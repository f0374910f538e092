// The tooltips of the main window's controls and of its pages: one table, control name to
// English text, applied once at start-up. The language files translate captions only, so the
// tooltips stay English whatever language the window shows.
#pragma once

#include <QStringList>
#include <span>

class QWidget;

namespace korvel2 {

struct ControlTooltip {
  const char* control;  // the object name
  const char* text;
};

// Every tooltip, in the order the controls appear (frame, then page by page).
std::span<const ControlTooltip> controlTooltips();

// Gives every control of `window` (its pages included) named in the table its tooltip. Returns
// the names in the table that no control of `window` carries, so a renamed control is noticed.
QStringList applyControlTooltips(QWidget& window);

}  // namespace korvel2
