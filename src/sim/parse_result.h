// The outcome of reading a value from command-line text: the value, or a message that says what
// is wrong with the text.
#pragma once

#include <optional>
#include <string>

namespace korvel2::sim {

template <typename Value>
struct ParseResult {
  std::optional<Value> value;
  std::string error;  // empty when `value` is set
};

}  // namespace korvel2::sim
