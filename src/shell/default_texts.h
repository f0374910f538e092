#pragma once

#include <string_view>

namespace korvel2 {

// Number of the window's localised texts; they are numbered 1..kTextCount.
inline constexpr int kTextCount = 86;

// The built-in English text number `number` (1..kTextCount); empty for any other number.
std::string_view defaultText(int number);

}  // namespace korvel2
