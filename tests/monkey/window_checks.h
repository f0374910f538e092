// What the monkey checks in the window after every action, besides the link and the dialogs:
// that the controls show the current channel's stored values. The stored values are read
// through the window's read accessors (channelPicture, warpModel, uniformityTables); the
// controls are found by their object names, so this is an oracle of its own and shares nothing
// with the controllers' tables.
#pragma once

#include <QObject>
#include <optional>
#include <string>
#include <vector>

namespace korvel2 {
class TMainForm;
}

namespace korvel2::monkey {

// Every control that disagrees with the current channel's stored value, one line each
// ("SBEdgeLeft shows 120, CH 2 stores 130"): the picture sliders and their value texts, the
// warp step, the grid-mode buttons, the pattern list, the cursor and marker switches, the
// uniformity switches, the uniformity track bars' value texts and the checked channel button.
// What the window deliberately leaves behind is no disagreement: the pattern list keeps its
// item when a disconnect turns the patterns off, and the gain text reads "1.0" until the gain
// bar first moves.
std::vector<std::string> controlsOffTheChannel(const TMainForm& window);

// Whether an error box's message is the register tool's conversion error for a cell of its grid
// that holds no hexadecimal number (text typed without Enter): the tool reports such a cell in
// the error box when it is selected, read from or edited through a bit box, and sends nothing.
bool isRegisterCellConversionError(const TMainForm& window, const std::string& message);

// The uniformity track bars are the one pair of controls that may rightly differ from what the
// channel stores: the user moves them to edit the node under the cursor, and only Update (or a
// cursor move in auto-update mode) stores them. They show the node's stored values again
// whenever the window loads them (a channel shown, the cursor moved, Update, Reset). So the
// watch follows them from action to action:
//
// - after an action that loaded them, they must show the node's stored gain and offset;
// - after any other action they must still show them if they did before and did not move.
class UniformityBarsWatch : public QObject {
 public:
  explicit UniformityBarsWatch(const TMainForm& window);

  // Call before each action.
  void actionStarts();
  // Call once the action is over. `channelShown` says whether the window showed a channel anew
  // during the action (a channel switch, or the channels set up on connecting). Returns a
  // finding, if any.
  std::optional<std::string> actionEnded(bool channelShown);

 private:
  // The difference between the bars and the node under the cursor, or nothing when they agree.
  std::optional<std::string> difference() const;

  const TMainForm& m_window;
  bool m_inStep = true;   // the bars showed the node's values after the last action
  bool m_moved = false;   // the bars moved during this action
  bool m_loaded = false;  // a control that loads them was clicked during this action
  bool m_resetClicked = false;  // the uniformity Reset was clicked (it asks first)
};

}  // namespace korvel2::monkey
