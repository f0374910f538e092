// What a user does with the window: one action at a time, chosen at random among what the
// window offers right now (controls that are visible, enabled and inside the window). Each
// action is a few inputs (user_input.h); none of them waits for the window.
#pragma once

#include <QPointer>
#include <string>
#include <vector>

class QAbstractSlider;
class QWidget;

namespace korvel2 {
class TMainForm;
}

namespace korvel2::monkey {

class Dice;

struct Action {
  std::string kind;    // for the figures: "click", "slider drag", "map key", ...
  std::string detail;  // for the action log: which control, which key
};

class UserActions {
 public:
  UserActions(TMainForm& window, Dice& dice);

  // A click on any button, check box or radio button.
  Action clickButton();
  // A click on an enabled channel button.
  Action clickChannelButton();
  // Connect or disconnect.
  Action clickLinkButton();
  // A click on a page's tab.
  Action switchPage();
  // A choice in a drop-down list (the pattern list, the language list): through its list, or
  // with the arrow keys while it has the focus.
  Action chooseInList();
  // A gesture on a slider or track bar: a drag of the thumb, a click in the trough or on an
  // arrow, an arrow held down, wheel notches or a touchpad scroll, keys while it has the
  // focus, or a scroll picked from its context menu.
  Action moveSlider();
  // A key of the window's keyboard map, with its modifiers (sometimes held down).
  Action pressMapKey();
  // Any key with any modifiers.
  Action pressRandomKey();
  // The register tool's grid and number field: select a cell, read one, type a value.
  Action useRegisterTool();
  // A click or a key, for firing while the window is still busy with the last action.
  Action impatientInput();

  bool canClickLinkButton() const;
  bool canClickChannelButton() const;
  bool registerToolShown() const;

 private:
  template <typename Control>
  std::vector<Control*> reachable() const;
  Action slideByDrag(QAbstractSlider& slider);
  Action slideByClick(QAbstractSlider& slider);
  Action slideByHeldArrow(QAbstractSlider& slider);
  Action slideByWheel(QAbstractSlider& slider);
  Action slideByKeys(QAbstractSlider& slider);
  Action slideByMenu(QAbstractSlider& slider);
  void key(int key, Qt::KeyboardModifiers modifiers, int repeats);
  void typeText(const std::string& keys);

  TMainForm& m_window;
  Dice& m_dice;
};

}  // namespace korvel2::monkey
