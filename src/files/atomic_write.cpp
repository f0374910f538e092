#include "files/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

namespace korvel2::files {

namespace {

std::string quoted(const std::filesystem::path& path) {
  return "\"" + path.string() + "\"";
}

std::string errnoText(int error) {
  return std::generic_category().message(error);
}

// Creates a new, exclusively owned temporary file beside `target`, with the permissions of the
// file it will replace (or the usual ones for a new file).
int createTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temporary,
                          int& error) {
  mode_t mode = 0666;  // less the umask, as for any new file
  struct stat existing {};
  const bool replacing = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
  if (replacing) {
    mode = existing.st_mode & 07777;
  }
  std::random_device entropy;
  std::uniform_int_distribution<unsigned> digits(0, 0xFFFFFF);
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%06x.tmp", digits(entropy));
    temporary = target;
    temporary += suffix;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      // The umask applied at creation; a replaced file keeps exactly its own permissions.
      if (replacing) {
        ::fchmod(fd, mode);
      }
      return fd;
    }
    error = errno;
    if (error != EEXIST) {
      return -1;
    }
  }
  return -1;
}

// Writes all of `bytes` and flushes them to the disk; 0 or the error.
int writeAllAndSync(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    written += static_cast<std::size_t>(count);
  }
  return ::fsync(fd) == 0 ? 0 : errno;
}

}  // namespace

WriteResult replaceFileAtomically(const std::filesystem::path& path,
                                  std::span<const std::uint8_t> bytes) {
  std::filesystem::path temporary;
  int error = 0;
  const int fd = createTemporaryBeside(path, temporary, error);
  if (fd < 0) {
    return {"cannot save " + quoted(path) +
            ": cannot create a temporary file beside it: " + errnoText(error)};
  }

  error = writeAllAndSync(fd, bytes);
  if (::close(fd) != 0 && error == 0) {
    error = errno;
  }
  std::error_code ignored;
  if (error != 0) {
    std::filesystem::remove(temporary, ignored);
    return {"cannot save " + quoted(path) + ": " + errnoText(error)};
  }

  std::error_code renameError;
  std::filesystem::rename(temporary, path, renameError);
  if (renameError) {
    std::filesystem::remove(temporary, ignored);
    return {"cannot save " + quoted(path) + ": " + renameError.message()};
  }
  return {};
}

WriteResult replaceFileAtomically(const std::filesystem::path& path, std::string_view text) {
  return replaceFileAtomically(
      path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace korvel2::files
