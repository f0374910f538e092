// What the window's device link runs on: a clock for every wait, a HID transport that finds and
// opens the box, the observers told of every report (the protocol trace), and where the
// projector view reads what the box outputs. The program uses real time with hidapi, or real
// time with a virtual box (`--virtual-box`); tests hand in a virtual box on virtual time.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "link/clock.h"
#include "link/hid_transport.h"
#include "link/report_observer.h"
#include "sim/fault_spec.h"
#include "sim/virtual_box_timing.h"
#include "view/box_output_source.h"

namespace korvel2 {

struct LinkServices {
  // Made first and destroyed last: a virtual box and the trace keep a reference to it.
  std::unique_ptr<link::Clock> clock;
  std::unique_ptr<link::HidTransport> transport;
  // Handed to the window's link, which tells them of every report written and received.
  std::vector<std::unique_ptr<link::ReportObserver>> reportObservers;
  // What the box outputs, for the projector view: the virtual box's own state, or a mirror of
  // the reports written to real hardware. The window's link tells it of every report, as it
  // tells the observers. When none is given the window keeps a mirror, which works on any box.
  // Made after the transport and destroyed before it: the virtual box's source reads the box.
  std::unique_ptr<view::BoxOutputSource> boxOutput;
  // Why a present box could not be opened ("Cannot open /dev/hidraw3: Permission denied"),
  // told on the UI thread while a Connect is made: the window sets the function (the log and
  // the status line); until it does, the reasons go to stderr. None for a virtual box.
  std::shared_ptr<std::function<void(std::string_view)>> openProblems;
  // The one box the window holds (`--serial`): only it counts as present and is connected to.
  // Empty: any box; with several present, Connect asks which.
  std::string heldSerial;
};

// Real time and the hidapi transport: the Tavrix box on USB. `clock` is the program's clock,
// made when the program starts (the protocol trace counts from it).
LinkServices hardwareLinkServices(
    std::unique_ptr<link::Clock> clock = std::make_unique<link::SystemClock>());

// Real time and a virtual box with four 1920 x 1080 channels and edge blending, listed as a
// present box, so the window can be tried without hardware. It answers at `timing`'s pace
// (instant unless told) and misbehaves as `faults` say. With a `count` above 1, that many such
// boxes with distinct serial numbers (sim::VirtualBoxes), each misbehaving as `faults` say;
// the projector view then mirrors what the window sent, as with hardware, since the box the
// window will open is not known yet.
LinkServices virtualBoxLinkServices(
    std::unique_ptr<link::Clock> clock = std::make_unique<link::SystemClock>(),
    sim::VirtualBoxTiming timing = sim::VirtualBoxTiming::instant(),
    const std::vector<sim::FaultSpec>& faults = {}, int count = 1);

// The protocol trace (`--trace FILE`) on `clock`, which must outlive it. Throws
// std::runtime_error naming the file and the reason when FILE cannot be appended to.
std::unique_ptr<link::ReportObserver> openProtocolTrace(const QString& file,
                                                        const link::Clock& clock);

}  // namespace korvel2
