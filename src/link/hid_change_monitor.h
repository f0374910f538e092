// Watches for HID devices arriving and leaving and calls `notify` on its own thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "link/hid_transport.h"

namespace korvel2::link {

class HidChangeMonitor {
 public:
  virtual ~HidChangeMonitor() = default;
  // Asks for one notice shortly, whether or not anything changed (the owner's first enumeration).
  virtual void announceOnce() = 0;
};

using EnumeratePaths = std::function<std::set<std::string>()>;
using NotifyChange = std::function<void(const HidDeviceChange&)>;

// A libudev monitor of the "hidraw" subsystem where one can be opened (Linux), otherwise a
// re-enumeration every second that notices when the set of device paths changes. The udev
// monitor names the device of each event where its HID parent still tells its ids (an arrival;
// a removal usually cannot); the re-enumeration never can. Stops and joins its thread on
// destruction.
std::unique_ptr<HidChangeMonitor> makeHidChangeMonitor(NotifyChange notify,
                                                       EnumeratePaths enumeratePaths);

// The ids in a HID device's HID_ID property ("0003:00000416:0000FE01": bus, vendor, product in
// hexadecimal); nothing for any other text.
std::optional<HidDeviceChange::Ids> parseHidId(std::string_view hidId);

}  // namespace korvel2::link
