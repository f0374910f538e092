/*
 * Waits out a pause on the link's clock while the window keeps painting: events are processed
 * before each check, and each sleep lasts at most 16 ms.
 */
#include "command_pause.h"

#include <QCoreApplication>
#include <algorithm>

#include "input_hold.h"
#include "link/clock.h"
#include "window_context.h"

namespace korvel2 {

namespace {

// How often the window gets to paint during a pause.
constexpr std::chrono::milliseconds kPaintInterval{16};

}  // namespace

void pauseBetweenCommands(WindowContext& context, std::chrono::milliseconds pause) {
  const InputHold hold;
  link::Clock& clock = context.clock;
  const link::Clock::TimePoint end = clock.now() + pause;
  for (;;) {
    // Because events are processed before the check, a zero or negative pause still handles
    // pending events once.
    QCoreApplication::processEvents();
    const link::Clock::Duration left = end - clock.now();
    if (left <= link::Clock::Duration::zero()) {
      return;
    }
    clock.delay(std::min<link::Clock::Duration>(left, kPaintInterval));
  }
}

}  // namespace korvel2
