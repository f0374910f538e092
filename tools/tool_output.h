// Where a tool writes its result: a file saved as the program saves any file (replaced
// atomically, or written through a link, a FIFO or a device), or standard output for "-".
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace korvel2::tools {

// Empty on success, else a one-line message naming the output.
std::string writeToolOutput(const std::string& out, std::span<const std::uint8_t> bytes);

}  // namespace korvel2::tools
