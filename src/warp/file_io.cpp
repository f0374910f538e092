/*
 * Adapts the files library's bounded read and atomic replace to WarpResult and WarpStatus, passing
 * any failure's problem text through unchanged.
 */
#include "warp/file_io.h"

#include "files/atomic_write.h"
#include "files/bounded_read.h"

namespace korvel2::warp {

WarpResult<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path,
                                                    std::size_t maxSize) {
  // The size limit is passed to the library read as given.
  files::ReadResult read = files::readRegularFile(path, maxSize);
  if (!read.ok()) {
    return WarpStatus::failure(std::move(read.problem));
  }
  // The bytes are moved into the result rather than copied.
  return std::move(read.bytes);
}

WarpStatus writeFileAtomically(const std::filesystem::path& path,
                               std::span<const std::uint8_t> bytes) {
  files::WriteResult written = files::replaceFileAtomically(path, bytes);
  if (!written.ok()) {
    return WarpStatus::failure(std::move(written.problem));
  }
  return WarpStatus::success();
}

}  // namespace korvel2::warp
