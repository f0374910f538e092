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

void waitWhileTransferBusy(WindowContext& context, std::chrono::milliseconds poll) {
  link::DeviceLink& link = context.link;
  if (!link.TransferBusy()) {
    return;
  }
  const InputHold hold;
  while (link.TransferBusy()) {
    context.clock.delay(poll);
    link.uiQueue().waitForTask(kHandOverGrace);
    QCoreApplication::processEvents();
    link.checkExchangeTimeouts();
  }
}

BoxAnswer waitForBoxAnswer(WindowContext& context, std::chrono::milliseconds poll) {
  const int unansweredBefore = context.window.unansweredExchangeCount();
  waitWhileTransferBusy(context, poll);
  if (context.window.unansweredExchangeCount() == unansweredBefore) {
    return {};
  }
  return {false, context.window.lastUnansweredExchange()};
}

}  // namespace korvel2
