/*
 * Connects a DeviceLink to either virtual boxes or the hidapi transport, with an optional trace
 * observer, and serves as the link's window. As that window it records presence, connection,
 * version, box information and timeouts in member fields. Callers drive everything on their own
 * thread. connect drains the link's UI queue, clicks connect and waits in runUntil for the
 * information reply. release waits for the link to go idle and then destroys it, and the
 * destructor also resets the link before the clock, transport and trace.
 */
#include "box_session.h"

#include <chrono>
#include <cstdio>

#include "link/hidapi_transport.h"
#include "link/report_trace.h"
#include "sim/virtual_boxes.h"

namespace korvel2::tools {

namespace {

// How long runUntil waits for a task before testing `done` again, so conditions that no queued
// task signals are still seen within 100 ms.
constexpr std::chrono::milliseconds kWakeUp{100};

}  // namespace

BoxSession::BoxSession(const BoxSessionOptions& options)
    : clock_(std::make_unique<link::SystemClock>()) {
  if (options.trace) {
    // Built before the link, because the link receives its observers at construction.
    trace_ = std::make_unique<link::ReportTraceFile>(*options.trace, *clock_);
  }
  if (options.virtualBox) {
    auto boxes = std::make_unique<sim::VirtualBoxes>(*clock_, options.virtualBoxCount,
                                                     box::BoxConfig::fourChannelPreset(),
                                                     options.virtualBoxTiming);
    // Every box misbehaves as told: whichever one the command picks.
    for (std::size_t index = 0; index < boxes->size(); ++index) {
      for (const sim::FaultSpec& fault : options.virtualBoxFaults) {
        boxes->box(index).faults().add(fault);
      }
    }
    // A non-owning pointer taken before ownership moves into transport_, so virtualBox() can still
    // reach the boxes after the move.
    virtualBoxes_ = boxes.get();
    transport_ = std::move(boxes);
  } else {
    transport_ = link::makeHidapiTransport([](std::string_view line) {
      std::fprintf(stderr, "korvel2-cli: %.*s\n", static_cast<int>(line.size()), line.data());
    });
  }
  // The trace, when there is one, comes first among the observers, ahead of the caller's.
  std::vector<link::ReportObserver*> observers;
  if (trace_) {
    observers.push_back(trace_.get());
  }
  observers.insert(observers.end(), options.observers.begin(), options.observers.end());
  // The link streams from this session's own tables; the last entry answers 0 for every channel.
  link_ = std::make_unique<link::DeviceLink>(
      *transport_, *clock_, *this,
      link::LinkTables{xTable_, yTable_, gainTables_, biasTables_, [](int) { return 0; }},
      std::move(observers));
  wantedSerial_ = options.serial;
  // Kept for boxes() and virtualBox() as well as given to the link.
  link_->setWantedSerial(options.serial);
  // The transport's first device-change notice: the link enumerates.
  link_->uiQueue().drain();
}

BoxSession::~BoxSession() {
  link_.reset();  // stops the threads before the transport and the trace go
}

std::vector<link::HidDeviceInfo> BoxSession::boxes() {
  std::vector<link::HidDeviceInfo> found;
  for (const link::HidDeviceInfo& device : transport_->enumerate()) {
    // Matches vendor and product id, and matches the serial only when one is wanted; with none,
    // every box is listed.
    if (device.vendorId == link::kBoxVendorId && device.productId == link::kBoxProductId &&
        (wantedSerial_.empty() || device.serialNumber == wantedSerial_)) {
      found.push_back(device);
    }
  }
  return found;
}

bool BoxSession::connect(const std::string& serial, std::string& problem) {
  // An empty serial keeps the one chosen at construction.
  if (!serial.empty()) {
    link_->setWantedSerial(serial);
  }
  // Draining lets pending presence notices reach boxPresenceChanged before present_ is tested.
  link_->uiQueue().drain();
  if (!present_) {
    problem = serial.empty() ? "no box found" : "no box with serial " + serial;
    return false;
  }
  link_->LinkBtnClick();
  if (!link_->Connected()) {
    problem = "the box could not be opened";
    return false;
  }
  // The version and information requests went out with the connection; the information reply
  // tells the channels.
  const int timeoutsBefore = timeouts_;
  // Waits until information arrives, or until a timeout newer than the wait has happened and the
  // link is idle. runUntil also returns if the connection ends. Comparing with the count taken
  // before the wait ignores older timeouts.
  runUntil([&] { return information_ || (timeouts_ != timeoutsBefore && link_->idle()); });
  if (!information_) {
    // connected_ tells a box that stayed silent from a connection that was lost.
    problem = connected_ ? "the box did not answer (" + lastTimeout_ + ")"
                         : "the box was disconnected";
    return false;
  }
  return true;
}

void BoxSession::runUntil(const std::function<bool()>& done) {
  link::UiTaskQueue& queue = link_->uiQueue();
  for (;;) {
    // Each pass runs the queued tasks first, so done() sees their effects.
    queue.drain();
    if (done() || !link_->Connected()) {
      return;
    }
    queue.waitForTask(kWakeUp);
  }
}

void BoxSession::release() {
  runUntil([&] { return link_->idle(); });
  link_.reset();
}

sim::VirtualBox* BoxSession::virtualBox() {
  if (virtualBoxes_ == nullptr) {
    return nullptr;
  }
  // When connected this is the box's reported serial, otherwise the wanted one; an empty serial
  // takes the first virtual box.
  const std::string serial = link_ && link_->Connected() ? link_->BoxSerial() : wantedSerial_;
  for (std::size_t index = 0; index < virtualBoxes_->size(); ++index) {
    if (serial.empty() || sim::virtualBoxSerial(static_cast<int>(index)) == serial) {
      return &virtualBoxes_->box(index);
    }
  }
  return nullptr;
}

// Reads information_, so it needs a successful connect first. A channel counts when both output
// sizes are non-zero: outputs 1920x1080, 0x0, 1280x720 and 0x0 give mask 0b0101, which is 5.
unsigned BoxSession::channelMask() const {
  unsigned mask = 0;
  for (int channel = 0; channel < 4; ++channel) {
    const link::Resolution& output = information_->output[static_cast<std::size_t>(channel)];
    if (output.width != 0 && output.height != 0) {
      mask |= 1U << channel;
    }
  }
  return mask;
}

void BoxSession::appendLog(std::string_view line) {
  (void)line;  // the link's log is the window's; the tool says what matters itself
}

void BoxSession::connectionChanged(bool connected) {
  connected_ = connected;
}

void BoxSession::SetupChannel(const link::BoxInformation& information) {
  information_ = information;
}

void BoxSession::exchangeTimedOut(std::string_view exchange) {
  // Counted so waiters can notice any new timeout, and the exchange name is kept for their
  // message.
  ++timeouts_;
  lastTimeout_ = std::string(exchange);
  if (timeout_) {
    timeout_(exchange);
  }
}

// Nothing to object to when a serial was given or fewer than two boxes are present. Boxes A and B
// give "2 boxes are present (A, B); say which with --serial S".
std::string severalBoxesProblem(BoxSession& session, const BoxSessionOptions& options) {
  if (!options.serial.empty()) {
    return {};
  }
  const std::vector<link::HidDeviceInfo> found = session.boxes();
  if (found.size() < 2) {
    return {};
  }
  std::string serials;
  for (const link::HidDeviceInfo& box : found) {
    serials += (serials.empty() ? "" : ", ") + box.serialNumber;
  }
  return std::to_string(found.size()) + " boxes are present (" + serials +
         "); say which with --serial S";
}

}  // namespace korvel2::tools
