// Read access to a box's state held somewhere else (the virtual box keeps its own behind a lock),
// so that whoever shows or films the box's output needs the box's vocabulary and nothing of the
// simulator that holds it.
#pragma once

#include <functional>

#include "box/box_protocol.h"

namespace korvel2::box {

class StateReader {
 public:
  // Runs `look` with the box's state, safely against concurrent changes of it; `look` must not
  // keep references into the state after it returns.
  virtual void inspect(const std::function<void(const BoxProtocol&)>& look) const = 0;

 protected:
  ~StateReader() = default;
};

}  // namespace korvel2::box
