#include "sim/text_numbers.h"

#include <charconv>

namespace korvel2::sim {

namespace {

template <typename Number>
std::optional<Number> parseWhole(std::string_view text, int base) {
  Number number = 0;
  const char* const end = text.data() + text.size();
  // from_chars takes a leading minus for signed types only; a plus or a space it refuses.
  const auto [stop, error] = std::from_chars(text.data(), end, number, base);
  if (text.empty() || error != std::errc() || stop != end) {
    return std::nullopt;
  }
  return number;
}

}  // namespace

std::optional<std::uint64_t> parseDecimal(std::string_view text, std::uint64_t maximum) {
  const auto number = parseWhole<std::uint64_t>(text, 10);
  if (!number || *number > maximum) {
    return std::nullopt;
  }
  return number;
}

std::optional<std::uint32_t> parseHex32(std::string_view text) {
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
  }
  if (text.size() > 8) {
    return std::nullopt;
  }
  return parseWhole<std::uint32_t>(text, 16);
}

}  // namespace korvel2::sim
