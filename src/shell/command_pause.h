// The pause a reset makes between two of its commands, which the box needs to take them one
// by one (100 ms or 500 ms).
#pragma once

#include <chrono>

namespace korvel2 {

struct WindowContext;

// Pauses for `pause` of the link's clock, so the gaps on the wire are exact (and virtual in
// tests). Meanwhile the window keeps painting and the box's replies are dispatched, but the
// user's input is held off (see InputHold): nothing else starts halfway through the reset.
void pauseBetweenCommands(WindowContext& context, std::chrono::milliseconds pause);

}  // namespace korvel2
