// Holds off the user's input while the window waits for the box with its event loop running
// (loading a settings file, the overlap reset): the replies must be dispatched, but a click,
// a key or closing the window must not start a second action halfway through the first (a
// reset while a reset runs, a channel switch, a disconnect). Input that arrives meanwhile is
// dropped; painting and timers go on.
#pragma once

#include <QObject>

namespace korvel2 {

class InputHold {
 public:
  // Holds input off from now until the last InputHold alive is destroyed (holds nest).
  InputHold();
  ~InputHold();

  InputHold(const InputHold&) = delete;
  InputHold& operator=(const InputHold&) = delete;

  // Whether input is held off right now.
  static bool active();
};

}  // namespace korvel2
