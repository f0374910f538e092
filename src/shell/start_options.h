// The program's command line. Without arguments it talks to the Tavrix box on USB.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "sim/fault_spec.h"
#include "sim/virtual_box_timing.h"

namespace korvel2 {

struct StartOptions {
  // `--virtual-box`: offer a virtual box with four channels instead of looking for hardware.
  bool virtualBox = false;
  // `--virtual-boxes N`: offer N virtual boxes (1..8) with distinct serial numbers instead;
  // virtualBox is then set too. `--virtual-box` is one box.
  int virtualBoxCount = 1;
  // `--serial S`: this window holds only the box with USB serial number S (or port path);
  // its one-window check is per box then. Empty: any box, asking which when several are there.
  QString serial;
  // `--virtual-box-timing instant|usb|MS`: how fast the virtual box answers; by default at the
  // pace of the real box on USB, so trying the program shows real pacing.
  sim::VirtualBoxTiming virtualBoxTiming = sim::VirtualBoxTiming::usb();
  // `--virtual-box-fault FAULT`, repeatable: the virtual box's misbehaviour, in the order given.
  std::vector<sim::FaultSpec> virtualBoxFaults;
  // `--trace FILE`: append every report written to the box and received from it to FILE.
  std::optional<QString> traceFile;
  // `--register-tool`: show the register tool's page, which is otherwise kept out of reach.
  bool registerTool = false;
  // `--dark-palette`: the window in a dark palette, whatever the desktop offers.
  bool darkPalette = false;
  // Not empty when the program prints this instead of starting: the help text, or a usage
  // error followed by the help text.
  QString message;
  bool messageIsError = false;
};

// `arguments` includes the program name first, as main() receives it.
StartOptions parseStartOptions(const QStringList& arguments);

}  // namespace korvel2
