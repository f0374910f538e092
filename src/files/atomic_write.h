// Saving a file so that a failure never destroys what was there, and so that saving onto
// something that is not a plain file writes through it instead of putting a file in its place.
//
// What the path names decides how it is written:
// - a regular file, or nothing yet: the new content goes to a temporary file in the same folder,
//   which is written completely, flushed to the disk and only then renamed over the target. A
//   failed write (a full disk, a missing folder, no permission) leaves the old file exactly as
//   it was and no temporary file behind; a replaced file keeps its permissions.
// - a symbolic link: the link is followed (through a chain of links) and its final target is
//   saved as above; the link itself stays a link. A dangling link creates its target.
// - a FIFO or a character device (a pipe, a terminal, /dev/null, /dev/full): written directly,
//   as a plain write; nothing is renamed over it, and a write error is reported. A FIFO that
//   nothing reads from is refused at once instead of waiting for a reader.
// - a directory, a socket or a block device: refused with a message; nothing is touched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace korvel2::files {

struct WriteResult {
  // Why the file was not written, naming it; empty when it was.
  std::string problem;

  bool ok() const { return problem.empty(); }
};

// Saves `bytes` to `path` as described above.
WriteResult replaceFileAtomically(const std::filesystem::path& path,
                                  std::span<const std::uint8_t> bytes);
WriteResult replaceFileAtomically(const std::filesystem::path& path, std::string_view text);

// Writes `bytes` to the process's standard output (a command-line tool's "-"), reporting a
// failed write (a full disk, a device that takes nothing) instead of losing it.
WriteResult writeStandardOutput(std::span<const std::uint8_t> bytes);

}  // namespace korvel2::files
