// The keys the monkey presses: those of the window's keyboard map, with the modifiers the map
// tells apart (and some it ignores), and any key at all.
#pragma once

#include <Qt>
#include <string>

namespace korvel2::monkey {

class Dice;

struct KeyStroke {
  int key = 0;
  Qt::KeyboardModifiers modifiers;
  // A key a user holds down (arrows, nudges): its auto-repeat is part of the map.
  bool mayRepeat = false;
};

// A key of the keyboard map: Ctrl+Shift+R and A (resets), Ctrl+Alt+1..4 (channels), the arrows
// alone, with Ctrl, with Shift and with other sets (point selection and moves, uniformity
// cursor), P and Ctrl+P (patterns), M (grid modes), Z X A S C V D F L and Space (uniformity
// nudges), now and then with a modifier the map does not look at.
KeyStroke keyboardMapStroke(Dice& dice);

// Any key: letters, digits, arrows, the editing and navigation keys, Tab, Escape, Enter, the
// function keys and the menu key, with any set of Shift, Ctrl, Alt and Meta.
KeyStroke randomStroke(Dice& dice);

// "Ctrl+Shift+R", "Left", "F5".
std::string describe(const KeyStroke& stroke);

}  // namespace korvel2::monkey
