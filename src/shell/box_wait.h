// Waiting for the box with the window's event loop running, as loading a settings file and the
// overlap reset do after each command: the reader's hand-overs are dispatched meanwhile, so the
// box's acknowledgement clears TransferBusy inside the wait.
#pragma once

#include <QString>
#include <chrono>

namespace korvel2 {

struct WindowContext;

// Waits until no exchange with the box is active. Each round sleeps `poll` on the link's clock,
// gives a reply that is on its way a moment to be handed over, lets the window handle what is
// pending and checks the link's time-outs, then looks again; the user's input is held off
// throughout (see InputHold). The link's time-out ends an exchange the box never answers, so
// the wait always ends. Returns at once when nothing is active.
void waitWhileTransferBusy(WindowContext& context, std::chrono::milliseconds poll);

// The poll for waiting on a warp-table transfer: each round carries one chunk's acknowledgement
// on, so the round must be short for the 85 exchanges of a transfer to pass quickly.
inline constexpr std::chrono::milliseconds kTransferPoll{1};

// What ended a wait for the box: its answer, or the link giving up on an exchange the box left
// unanswered (`unanswered` names it, as the window's warning does).
struct BoxAnswer {
  bool answered = true;
  QString unanswered;
};

// waitWhileTransferBusy, telling whether the box answered.
BoxAnswer waitForBoxAnswer(WindowContext& context, std::chrono::milliseconds poll);

}  // namespace korvel2
