// The HID transport for real hardware: hidapi (hidraw on Linux). Arrivals and removals come from
// a libudev monitor on Linux and from periodic re-enumeration elsewhere.
#pragma once

#include <memory>

#include "link/hid_transport.h"

namespace korvel2::link {

// Creates the hidapi transport and starts its change monitor.
std::unique_ptr<HidTransport> makeHidapiTransport();

}  // namespace korvel2::link
