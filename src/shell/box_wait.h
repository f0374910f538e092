// Waiting for the box with the window's event loop running, as loading a settings file and the
// overlap reset do after each command: the reader's hand-overs are dispatched meanwhile, so the
// box's acknowledgement clears TransferBusy inside the wait.
#pragma once

#include <chrono>

namespace korvel2 {

struct WindowContext;

// How a wait for the box ended.
enum class BoxWait {
  Answered,      // nothing is active any more (or nothing was)
  TimedOut,      // the link gave up on an exchange the box left unanswered (the window names it,
                 // lastUnansweredExchange); the user has been told
  Disconnected,  // the connection ended (the box was unplugged): no answer can come any more
};

// Waits until no exchange with the box is active. Each round sleeps `poll` on the link's clock,
// gives a reply that is on its way a moment to be handed over, lets the window handle what is
// pending and checks the link's time-outs, then looks again; the user's input is held off
// throughout (see InputHold). The link's time-out ends an exchange the box never answers, and
// a connection that ends (the link keeps TransferBusy then, but nothing can answer) ends the
// wait too, so the wait always ends. Returns at once when nothing is active.
BoxWait waitWhileTransferBusy(WindowContext& context, std::chrono::milliseconds poll);

// The poll for waiting on a warp-table transfer: each round carries one chunk's acknowledgement
// on, so the round must be short for the 85 exchanges of a transfer to pass quickly.
inline constexpr std::chrono::milliseconds kTransferPoll{1};

}  // namespace korvel2
