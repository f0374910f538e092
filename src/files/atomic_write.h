// Replacing a file as a whole: the new content goes to a temporary file in the same folder,
// which is written completely, flushed to the disk and only then renamed over the target. A
// failed write (a full disk, a missing folder, no permission) leaves the old file exactly as
// it was and no temporary file behind.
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

// Replaces (or creates) `path` with `bytes`. A file that is replaced keeps its permissions.
WriteResult replaceFileAtomically(const std::filesystem::path& path,
                                  std::span<const std::uint8_t> bytes);
WriteResult replaceFileAtomically(const std::filesystem::path& path, std::string_view text);

}  // namespace korvel2::files
