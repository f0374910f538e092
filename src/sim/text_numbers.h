// Whole numbers in command-line text, read strictly: digits only, nothing before or after.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvel2::sim {

// A decimal number of at most `maximum`; nullopt for anything else (a sign, a space, an
// empty text, a number beyond `maximum`).
std::optional<std::uint64_t> parseDecimal(std::string_view text, std::uint64_t maximum);
// A hexadecimal number of one to eight digits, with or without a leading "0x".
std::optional<std::uint32_t> parseHex32(std::string_view text);

}  // namespace korvel2::sim
