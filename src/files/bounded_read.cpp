#include "files/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace korvel2::files {

namespace {

std::string quoted(const std::filesystem::path& path) {
  return "\"" + path.string() + "\"";
}

ReadResult failure(ReadResult::Status status, std::string problem) {
  ReadResult result;
  result.status = status;
  result.problem = std::move(problem);
  return result;
}

// Closes the descriptor however the read ends.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

ReadResult readRegularFile(const std::filesystem::path& path, std::size_t maxSize) {
  // O_NONBLOCK: opening a named pipe for reading would otherwise wait for a writer forever.
  // It has no effect on a regular file.
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) {
    const int error = errno;
    return failure(error == ENOENT ? ReadResult::Status::Missing : ReadResult::Status::Failed,
                   "cannot open " + quoted(path) + ": " + std::generic_category().message(error));
  }
  // The type is checked on the opened file, so it cannot be swapped after the check.
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    return failure(ReadResult::Status::Failed,
                   "cannot read " + quoted(path) + ": " + std::generic_category().message(errno));
  }
  if (!S_ISREG(info.st_mode)) {
    return failure(ReadResult::Status::NotRegular, quoted(path) + " is not a regular file");
  }
  const std::string tooLarge =
      quoted(path) + " is longer than " + std::to_string(maxSize) + " bytes";
  if (static_cast<std::uintmax_t>(info.st_size) > maxSize) {
    return failure(ReadResult::Status::TooLarge, tooLarge);
  }

  // Read until the end, whatever the size said: the file may be growing. One byte beyond the
  // limit is enough to know it is too long.
  ReadResult result;
  result.bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t count = 0;
  for (;;) {
    if (count == result.bytes.size()) {
      if (count > maxSize) {
        return failure(ReadResult::Status::TooLarge, tooLarge);
      }
      result.bytes.resize(std::min(maxSize + 1, count * 2 + 1));
    }
    const ssize_t got =
        ::read(file.get(), result.bytes.data() + count, result.bytes.size() - count);
    if (got == 0) {
      break;
    }
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return failure(ReadResult::Status::Failed,
                     "cannot read " + quoted(path) + ": " + std::generic_category().message(errno));
    }
    count += static_cast<std::size_t>(got);
  }
  if (count > maxSize) {
    return failure(ReadResult::Status::TooLarge, tooLarge);
  }
  result.bytes.resize(count);
  result.status = ReadResult::Status::Read;
  return result;
}

}  // namespace korvel2::files
