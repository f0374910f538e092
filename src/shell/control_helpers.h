// Small helpers for driving controls the way the window's handlers expect.
#pragma once

#include <QCheckBox>
#include <utility>

namespace korvel2 {

// Sets a check box as a user's click would: when its state changes, its click handler runs.
// Qt's clicked signal reports only the user's clicks, so a change made by the program runs the
// handler here, explicitly; setting the state it already has runs nothing.
template <typename ClickHandler>
void setCheckedAsClick(QCheckBox& box, bool checked, ClickHandler&& clickHandler) {
  if (box.isChecked() == checked) {
    return;
  }
  box.setChecked(checked);
  std::forward<ClickHandler>(clickHandler)();
}

}  // namespace korvel2
