#include "box_wait.h"

#include <QCoreApplication>

#include "input_hold.h"
#include "link/clock.h"
#include "link/device_link.h"
#include "window_context.h"

namespace korvel2 {

namespace {

// How long one round waits in real time for a reply the reader is about to hand over. The box
// answers within milliseconds; the bound only keeps a round short when it does not.
constexpr std::chrono::milliseconds kHandOverGrace{200};

}  // namespace

BoxWait waitWhileTransferBusy(WindowContext& context, std::chrono::milliseconds poll) {
  link::DeviceLink& link = context.link;
  if (!link.TransferBusy()) {
    return BoxWait::Answered;
  }
  const InputHold hold;
  // The link's time-outs are also checked by the window's timer, which may run inside the
  // rounds; the window counts them all.
  const int timeoutsBefore = context.window.unansweredExchangeCount();
  while (link.TransferBusy()) {
    if (!link.Connected()) {
      return BoxWait::Disconnected;
    }
    context.clock.delay(poll);
    // The reply is dispatched here as soon as the reader has handed it over, not through the
    // window's queued drain: the reader queues that call only after the reply is waiting, and
    // on virtual time the next rounds would run out the link's time-out before it arrives.
    if (link.uiQueue().waitForTask(kHandOverGrace)) {
      link.uiQueue().drain();
    }
    QCoreApplication::processEvents();
    link.checkExchangeTimeouts();
  }
  return context.window.unansweredExchangeCount() != timeoutsBefore ? BoxWait::TimedOut
                                                             : BoxWait::Answered;
}

}  // namespace korvel2
