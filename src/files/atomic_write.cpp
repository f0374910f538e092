#include "files/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <random>
#include <system_error>

namespace korvel2::files {

namespace {

// As many links as the kernel follows before it gives up with ELOOP.
constexpr int kMaxLinkHops = 40;

std::string quoted(const std::filesystem::path& path) {
  return "\"" + path.string() + "\"";
}

std::string errnoText(int error) {
  return std::generic_category().message(error);
}

WriteResult cannotSave(const std::filesystem::path& path, const std::string& why) {
  return {"cannot save " + quoted(path) + ": " + why};
}

// The name at the end of `path`'s chain of symbolic links (`path` itself when it is no link),
// whether or not anything exists there yet; nothing when the chain cannot be followed.
std::optional<std::filesystem::path> endOfLinks(std::filesystem::path path, int& error) {
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      if (errno == ENOENT) {
        return path;
      }
      error = errno;
      return std::nullopt;
    }
    if (!S_ISLNK(info.st_mode)) {
      return path;
    }
    std::error_code readError;
    const std::filesystem::path target = std::filesystem::read_symlink(path, readError);
    if (readError) {
      error = readError.value();
      return std::nullopt;
    }
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  error = ELOOP;
  return std::nullopt;
}

// Creates a new, exclusively owned temporary file beside `target`, with the permissions of the
// file it will replace (or the usual ones for a new file).
int createTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temporary,
                          int& error) {
  mode_t mode = 0666;  // less the umask, as for any new file
  struct stat existing {};
  const bool replacing = ::lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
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

// Writes all of `bytes`; 0 or the error.
int writeAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    if (count == 0) {
      return EIO;  // a device that takes nothing would otherwise be asked forever
    }
    written += static_cast<std::size_t>(count);
  }
  return 0;
}

// Saves a regular file (or a new one) at `target` through a temporary file and a rename;
// messages name `shown`, the path the caller asked for.
WriteResult replaceRegularFile(const std::filesystem::path& target,
                               const std::filesystem::path& shown,
                               std::span<const std::uint8_t> bytes) {
  std::filesystem::path temporary;
  int error = 0;
  const int fd = createTemporaryBeside(target, temporary, error);
  if (fd < 0) {
    return cannotSave(shown, "cannot create a temporary file beside it: " + errnoText(error));
  }

  error = writeAll(fd, bytes);
  if (error == 0 && ::fsync(fd) != 0) {
    error = errno;
  }
  if (::close(fd) != 0 && error == 0) {
    error = errno;
  }
  std::error_code ignored;
  if (error != 0) {
    std::filesystem::remove(temporary, ignored);
    return cannotSave(shown, errnoText(error));
  }

  std::error_code renameError;
  std::filesystem::rename(temporary, target, renameError);
  if (renameError) {
    std::filesystem::remove(temporary, ignored);
    return cannotSave(shown, renameError.message());
  }
  return {};
}

// Writes into a FIFO or a character device in place. It is opened without waiting, so a FIFO
// nothing reads from is refused at once; the writes themselves then wait as any writer does.
WriteResult writeThrough(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return cannotSave(path, errno == ENXIO ? "nothing reads from it" : errnoText(errno));
  }
  struct stat opened {};
  int error = 0;
  if (::fstat(fd, &opened) != 0) {
    error = errno;
  } else if (!S_ISFIFO(opened.st_mode) && !S_ISCHR(opened.st_mode)) {
    ::close(fd);
    return cannotSave(path, "it changed while it was being saved");
  } else if (const int flags = ::fcntl(fd, F_GETFL);
             flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    error = errno;
  }
  if (error == 0) {
    error = writeAll(fd, bytes);
  }
  if (::close(fd) != 0 && error == 0) {
    error = errno;
  }
  return error == 0 ? WriteResult{} : cannotSave(path, errnoText(error));
}

}  // namespace

WriteResult replaceFileAtomically(const std::filesystem::path& path,
                                  std::span<const std::uint8_t> bytes) {
  // stat() follows the links as opening would, including the kernel's own links such as
  // /dev/stdout, which name no path that could be replaced.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) {
      return cannotSave(path, errnoText(errno));
    }
    // Nothing there yet, or a dangling link: create the name the links end at.
    int error = 0;
    const std::optional<std::filesystem::path> target = endOfLinks(path, error);
    return target ? replaceRegularFile(*target, path, bytes) : cannotSave(path, errnoText(error));
  }

  if (S_ISREG(info.st_mode)) {
    int error = 0;
    const std::optional<std::filesystem::path> target = endOfLinks(path, error);
    if (!target) {
      return cannotSave(path, errnoText(error));
    }
    // The name the links end at must be the very file they lead to: a link of the kernel's
    // (/proc/self/fd/N) may name a path that no longer holds it.
    struct stat atTarget {};
    if (::lstat(target->c_str(), &atTarget) != 0 || atTarget.st_dev != info.st_dev ||
        atTarget.st_ino != info.st_ino) {
      return cannotSave(path, "the file its links lead to cannot be found by name");
    }
    return replaceRegularFile(*target, path, bytes);
  }
  if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) {
    return writeThrough(path, bytes);
  }
  if (S_ISDIR(info.st_mode)) {
    return cannotSave(path, "it is a folder");
  }
  return cannotSave(path, S_ISSOCK(info.st_mode) ? "it is a socket, not a file"
                                                 : "it is a block device, not a file");
}

WriteResult replaceFileAtomically(const std::filesystem::path& path, std::string_view text) {
  return replaceFileAtomically(
      path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

WriteResult writeStandardOutput(std::span<const std::uint8_t> bytes) {
  std::fflush(stdout);  // anything printed before goes first
  if (const int error = writeAll(STDOUT_FILENO, bytes); error != 0) {
    return {"cannot write to standard output: " + errnoText(error)};
  }
  return {};
}

}  // namespace korvel2::files
