// Reading a whole file that may be anything the user or another program put there: only a
// regular file is read, and only up to a size the caller names. The file is opened without
// blocking, so a named pipe or a device in its place is refused at once instead of hanging the
// program or feeding it without end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace korvel2::files {

struct ReadResult {
  enum class Status {
    Read,        // `bytes` holds the whole file
    Missing,     // nothing of that name
    NotRegular,  // a folder, pipe, device or socket
    TooLarge,    // longer than the limit
    Failed,      // could not be opened or read
  };

  Status status = Status::Failed;
  std::vector<std::uint8_t> bytes;
  // Why the file was not read, naming it; empty when it was.
  std::string problem;

  bool ok() const { return status == Status::Read; }
};

ReadResult readRegularFile(const std::filesystem::path& path, std::size_t maxSize);

}  // namespace korvel2::files
