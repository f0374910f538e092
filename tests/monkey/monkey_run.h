// A monkey run: the real window on a virtual box over virtual time, driven by a bounded number
// of random user actions and box faults. After each action the run lets the window finish
// (the link idle, or ended by its time-out on the link's clock), then checks that
//
// - no exception escaped a handler (the application's notify shows each in an error box),
// - no modal window was left open, and every dialog or menu went on the user's input,
// - the link went idle within its time-out,
// - the warning the window showed, if any, is one the action and the box's faults explain (the
//   time-out warning after a fault, the settings files' messages for the files chosen),
// - the controls show the current channel's stored values.
//
// Each finding is printed as it is first seen; the figures come at the end.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>

#include "sim/virtual_box_timing.h"

namespace korvel2 {
class TMainForm;
}

namespace korvel2::sim {
class VirtualBox;
}

namespace korvel2::monkey {

struct RunOptions {
  std::uint64_t seed = 1;
  int actions = 1000;
  // Shows the register tool's page, as `korvel2 --register-tool` does, so it is driven too.
  bool registerTool = false;
  // Prints every action as it is done (to find the way to a finding).
  bool logActions = false;
  // How fast the virtual box answers; on the run's virtual clock the box moves time on for its
  // own pace, so usb costs no real time.
  sim::VirtualBoxTiming boxTiming = sim::VirtualBoxTiming::instant();
  // Runs on the window and its box before the first action (the tests plant faults with it).
  std::function<void(TMainForm&, sim::VirtualBox&)> prepare;
};

class MonkeyRun {
 public:
  // `out` takes the findings, the action log and the figures.
  MonkeyRun(const RunOptions& options, std::ostream& out);
  ~MonkeyRun();

  // Runs the actions, then disconnects and closes the window as a user would, and prints the
  // figures. Returns the number of findings (repeats included).
  int run();

 private:
  class Runner;
  std::unique_ptr<Runner> m_runner;
};

}  // namespace korvel2::monkey
