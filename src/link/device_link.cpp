// The send path: the queue of commands waiting their turn, the one reply owed, the writer and
// the time-outs.
#include "link/device_link.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

#include "box/table_chunks.h"

namespace korvel2::link {

namespace {
constexpr const ExchangeStep& kVersionStep = exchangeStep(ReplyCode::Version);
}  // namespace

DeviceLink::DeviceLink(HidTransport& transport, Clock& clock, LinkWindow& window, LinkTables tables,
                       std::vector<ReportObserver*> observers)
    : transport_(transport),
      clock_(clock),
      window_(window),
      tables_(tables),
      observers_(std::move(observers)),
      deadlineWatch_(clock, [this] { uiQueue_.post([this] { checkExchangeTimeouts(); }); }) {
  // Arrivals and removals are reported on a transport thread; the handling runs on the UI thread.
  transport_.setDeviceChangeHandler([this](const HidDeviceChange& change) {
    uiQueue_.post([this, change] { HidCtlDeviceChange(change); });
  });
}

DeviceLink::~DeviceLink() {
  transport_.setDeviceChangeHandler(nullptr);
  connected_ = false;
  deadlineWatch_.disarm();
  // Destroying a reader abandons its hand-over instead of running it: no call reaches the
  // window from here. A writer still finishing a disconnect's last reports finishes them.
  if (connection_) {
    connection_->reader.reset();
    connection_->writer.reset();
    connection_.reset();
  }
  for (auto& retiring : retiring_) {
    retiring->reader.reset();
    retiring->writer->waitForFinish();
  }
  retiring_.clear();
}

void DeviceLink::setCurrentChannel(int channel) {
  if (channel < 0 || channel > 3) {
    throw std::out_of_range("CurrentChannel must be 0..3, not " + std::to_string(channel));
  }
  currentChannel_ = channel;
}

void DeviceLink::log(std::string_view line) {
  window_.appendLog(line);
}

bool DeviceLink::TransferBusy() const {
  return exchange_.awaiting() || exchange_.running() || exchange_.resynchronising() ||
         !queue_.empty();
}

bool DeviceLink::idle() const {
  return !TransferBusy() && (!connection_ || connection_->writer->idle()) && retiring_.empty();
}

// --- Sending -----------------------------------------------------------------------------------

bool DeviceLink::send(Fill fill, Acknowledged acknowledged, bool transferMayPass) {
  if (!connected_) {
    return false;
  }
  if (disconnecting_) {
    // The box's last reports before the link lets go: nobody waits for their replies.
    transmit(fill, {});
    return true;
  }
  const bool stepOfRunningExchange = acknowledged.step != nullptr && !acknowledged.begins &&
                                     exchange_.running(acknowledged.step->kind) &&
                                     !exchange_.awaiting();
  if (stepOfRunningExchange) {
    transmit(fill, acknowledged);
    return true;
  }
  enqueue({[this, fill = std::move(fill), acknowledged] { transmit(fill, acknowledged); }, nullptr,
           transferMayPass});
  return true;
}

void DeviceLink::transmit(const Fill& fill, const Acknowledged& acknowledged) {
  fill(outputReport_);
  if (acknowledged.step != nullptr && acknowledged.begins) {
    exchange_.begin(acknowledged.step->kind);
  }
  // A box that claims reports longer than ours gets our 513 bytes, never bytes past the buffer.
  const std::size_t length =
      std::min(connection_->device->caps().outputReportLength, kReportSize);
  connection_->writer->write(outputReport_, length);
  if (acknowledged.step != nullptr && !disconnecting_) {
    const Clock::TimePoint deadline = clock_.now() + pausedAhead_ + acknowledged.step->timeout;
    pausedAhead_ = Clock::Duration::zero();
    exchange_.sent(*acknowledged.step, acknowledged.subject, deadline);
    deadlineWatch_.arm(deadline);
  }
}

void DeviceLink::enqueue(Queued queued) {
  queue_.push_back(std::move(queued));
  pump();
}

void DeviceLink::pump() {
  while (connected_ && !disconnecting_ && !exchange_.awaiting() &&
         !exchange_.resynchronising()) {
    if (exchange_.running()) {
      // Its steps go out from its replies; with no step owed it has nothing left to send.
      exchange_.end();
    }
    if (queue_.empty()) {
      break;
    }
    const Queued next = std::move(queue_.front());
    queue_.pop_front();
    next.start();
  }
  reportBusy();
}

void DeviceLink::reportBusy() {
  const bool busy = !idle();
  if (busy != busyShown_) {
    busyShown_ = busy;
    window_.linkBusyChanged(busy);
  }
}

void DeviceLink::whenDone(std::function<void()> then) {
  if (!connected_ || disconnecting_) {
    then();
    return;
  }
  enqueue({std::move(then), nullptr, false, true});
}

void DeviceLink::dropQueue() {
  std::vector<std::function<void()>> callbacks;
  for (Queued& queued : queue_) {
    if (queued.callback) {
      callbacks.push_back(std::move(queued.start));
    }
  }
  queue_.clear();
  for (const auto& callback : callbacks) {
    callback();
  }
}

void DeviceLink::pause(Clock::Duration duration) {
  if (!connected_) {
    return;
  }
  if (disconnecting_) {
    connection_->writer->pause(duration);
    return;
  }
  enqueue({[this, duration] {
             connection_->writer->pause(duration);
             pausedAhead_ += duration;
           },
           nullptr, false});
}

// --- Time-outs ---------------------------------------------------------------------------------

void DeviceLink::checkExchangeTimeouts() {
  if (exchange_.overdueAt(clock_.now())) {
    timedOut();
    pump();
  }
}

void DeviceLink::timedOut() {
  const std::string step = exchange_.awaitedName();
  const bool wasResynchronising = exchange_.resynchronising();
  exchange_.clear();
  deadlineWatch_.disarm();
  log("Timeout: " + step);
  if (!wasResynchronising) {
    window_.exchangeTimedOut(step);
    resyncAttempts_ = 0;
  }
  if (!connected_) {
    return;
  }
  if (resyncAttempts_ == kResyncAttempts) {
    // The box answers nothing at all: the user has been told once; whatever comes next starts
    // afresh (and times out in its turn if the box stays silent).
    log("The box does not answer: going on without it");
    return;
  }
  ++resyncAttempts_;
  // The box answers in order: once the version request is answered, every reply still owed to
  // what timed out has come and gone.
  exchange_.setResynchronising(true);
  transmit([](Report& report) { box::writeCommandWord(report, CommandWord::GetVersion); },
           {&kVersionStep, {}, false});
}

}  // namespace korvel2::link
