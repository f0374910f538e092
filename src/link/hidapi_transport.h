// The HID transport for real hardware. hidapi enumerates (hidraw on Linux); the checked-out box
// is a HidrawDevice on Linux, which talks to the /dev/hidrawN node itself so its reads can wait
// without a time-out and still be cancelled, and a HidapiDevice elsewhere. Arrivals and removals
// come from a libudev monitor on Linux and from periodic re-enumeration elsewhere.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "link/hid_transport.h"

namespace korvel2::link {

// Told why a present device could not be checked out, e.g. "Cannot open /dev/hidraw3:
// Permission denied" for a node without access rights.
using HidProblemLog = std::function<void(std::string_view line)>;

// Creates the hidapi transport and starts its change monitor. Problems go to `problemLog`, or to
// stderr when it is empty.
std::unique_ptr<HidTransport> makeHidapiTransport(HidProblemLog problemLog = {});

}  // namespace korvel2::link
