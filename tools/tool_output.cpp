/*
 * Writes a tool's bytes to standard output for "-", otherwise atomically replaces the named file.
 */
#include "tool_output.h"

#include "files/atomic_write.h"

namespace korvel2::tools {

std::string writeToolOutput(const std::string& out, std::span<const std::uint8_t> bytes) {
  // A file actually named "-" can't be written this way; "-" always means standard output.
  const files::WriteResult written =
      out == "-" ? files::writeStandardOutput(bytes) : files::replaceFileAtomically(out, bytes);
  return written.problem;
}

}  // namespace korvel2::tools
