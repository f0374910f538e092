// Watches for HID devices arriving and leaving and calls `notify` on its own thread.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace korvel2::link {

class HidChangeMonitor {
 public:
  virtual ~HidChangeMonitor() = default;
  // Asks for one notice shortly, whether or not anything changed (the owner's first enumeration).
  virtual void announceOnce() = 0;
};

using EnumeratePaths = std::function<std::set<std::string>()>;

// A libudev monitor of the "hidraw" subsystem where one can be opened (Linux), otherwise a
// re-enumeration every second that notices when the set of device paths changes. Stops and joins
// its thread on destruction.
std::unique_ptr<HidChangeMonitor> makeHidChangeMonitor(std::function<void()> notify,
                                                       EnumeratePaths enumeratePaths);

}  // namespace korvel2::link
