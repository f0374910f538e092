/*
 * Draws the monkey's key strokes through Dice. keyboardMapStroke draws from the window's
 * keyboard-map keys with fixed weights, sometimes adding a stray modifier. randomStroke draws any
 * letter, digit or listed key with independent modifier flags. describe turns a stroke into
 * readable text.
 */
#include "keyboard_keys.h"

#include <QKeySequence>
#include <iterator>

#include "dice.h"

namespace korvel2::monkey {

namespace {

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;

const int kArrows[] = {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down};
const int kNudges[] = {Qt::Key_Z, Qt::Key_X, Qt::Key_A, Qt::Key_S, Qt::Key_C,
                       Qt::Key_V, Qt::Key_D, Qt::Key_F, Qt::Key_L, Qt::Key_Space};

const int kOtherKeys[] = {
    Qt::Key_Tab,    Qt::Key_Backtab,   Qt::Key_Escape,   Qt::Key_Return, Qt::Key_Enter,
    Qt::Key_Space,  Qt::Key_Backspace, Qt::Key_Delete,   Qt::Key_Insert, Qt::Key_Home,
    Qt::Key_End,    Qt::Key_PageUp,    Qt::Key_PageDown, Qt::Key_Left,   Qt::Key_Up,
    Qt::Key_Right,  Qt::Key_Down,      Qt::Key_Menu,     Qt::Key_Plus,   Qt::Key_Minus,
    Qt::Key_Period, Qt::Key_Comma,     Qt::Key_Slash,    Qt::Key_F1,     Qt::Key_F2,
    Qt::Key_F3,     Qt::Key_F4,        Qt::Key_F5,       Qt::Key_F10,    Qt::Key_F12,
};

// N is deduced from the array, so each index from 0 to N-1 is equally likely.
template <std::size_t N>
int pickKey(Dice& dice, const int (&keys)[N]) {
  return keys[dice.below(static_cast<int>(N))];
}

// Now and then a modifier the map's step does not look at (Shift on M, Alt on a nudge).
Qt::KeyboardModifiers strayModifier(Dice& dice) {
  // 85% of the time no modifier is added.
  if (!dice.chance(0.15)) {
    return kNone;
  }
  return dice.pick({kShift, kCtrl, kAlt, kCtrl | kShift});
}

}  // namespace

KeyStroke keyboardMapStroke(Dice& dice) {
  // The weights add up to 100, so they read as percentages: arrows 35%, nudges 27%.
  switch (dice.weighted({8, 12, 35, 10, 8, 27})) {
    case 0:  // resets of one channel or of all
      // Ctrl+Shift+R or Ctrl+Shift+A, each half the time.
      return {dice.chance(0.5) ? Qt::Key_R : Qt::Key_A, kCtrl | kShift, false};
    case 1:  // channel selection
      // Qt's codes for the keys 1 to 4 are consecutive, so this gives Ctrl+Alt+1 to Ctrl+Alt+4.
      return {Qt::Key_1 + dice.below(4), kCtrl | kAlt, false};
    case 2: {  // point selection and moves, uniformity cursor
      const Qt::KeyboardModifiers modifiers =
          dice.pick({kNone, kNone, kCtrl, kShift, kAlt, kCtrl | kShift, kCtrl | kAlt});
      return {pickKey(dice, kArrows), modifiers, true};
    }
    case 3:  // test patterns
      // Ctrl+P 30% of the time; otherwise P with a stray modifier, most often none.
      return {Qt::Key_P, dice.chance(0.3) ? kCtrl : strayModifier(dice), true};
    case 4:  // grid modes
      return {Qt::Key_M, strayModifier(dice), true};
    default:  // uniformity nudges, restore and apply
      return {pickKey(dice, kNudges), strayModifier(dice), true};
  }
}

KeyStroke randomStroke(Dice& dice) {
  int key = 0;
  switch (dice.below(3)) {
    case 0:
      // Qt's codes for the keys A to Z are consecutive, so below(26) reaches each letter.
      key = Qt::Key_A + dice.below(26);
      break;
    case 1:
      key = Qt::Key_0 + dice.below(10);
      break;
    default:
      key = pickKey(dice, kOtherKeys);
      break;
  }
  // Starts empty, and each flag is drawn on its own: Shift 25%, Ctrl 25%, Alt 20%, Meta 3%.
  Qt::KeyboardModifiers modifiers;
  modifiers.setFlag(Qt::ShiftModifier, dice.chance(0.25));
  modifiers.setFlag(Qt::ControlModifier, dice.chance(0.25));
  modifiers.setFlag(Qt::AltModifier, dice.chance(0.2));
  modifiers.setFlag(Qt::MetaModifier, dice.chance(0.03));
  return {key, modifiers, false};
}

std::string describe(const KeyStroke& stroke) {
  // QKeySequence text, such as "Ctrl+Shift+R".
  return QKeySequence(QKeyCombination(stroke.modifiers, static_cast<Qt::Key>(stroke.key)))
      .toString()
      .toStdString();
}

}  // namespace korvel2::monkey
