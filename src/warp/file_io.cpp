#include "warp/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace korvel2::warp {

namespace {

std::string quoted(const std::filesystem::path& path) {
  return "\"" + path.string() + "\"";
}

std::string errnoText(int error) {
  return std::generic_category().message(error);
}

// Creates a new, exclusively owned temporary file beside `target`.
std::FILE* createTemporaryBeside(const std::filesystem::path& target,
                                 std::filesystem::path& temporary, int& error) {
  std::random_device entropy;
  std::uniform_int_distribution<unsigned> digits(0, 0xFFFFFF);
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%06x.tmp", digits(entropy));
    temporary = target;
    temporary += suffix;
    errno = 0;
    if (std::FILE* file = std::fopen(temporary.string().c_str(), "wbx")) {
      return file;
    }
    error = errno;
    if (error != EEXIST) {
      return nullptr;
    }
  }
  return nullptr;
}

}  // namespace

WarpResult<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path,
                                                    std::size_t maxSize) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return WarpStatus::failure("cannot open " + quoted(path) + ": " + errnoText(errno));
  }
  std::vector<std::uint8_t> bytes(maxSize + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) {
    return WarpStatus::failure("cannot read " + quoted(path));
  }
  const auto count = static_cast<std::size_t>(in.gcount());
  if (count > maxSize) {
    return WarpStatus::failure(quoted(path) + " is longer than " + std::to_string(maxSize) +
                               " bytes");
  }
  bytes.resize(count);
  return bytes;
}

WarpStatus writeFileAtomically(const std::filesystem::path& path,
                               std::span<const std::uint8_t> bytes) {
  std::filesystem::path temporary;
  int error = 0;
  std::FILE* file = createTemporaryBeside(path, temporary, error);
  if (file == nullptr) {
    return WarpStatus::failure("cannot save " + quoted(path) +
                               ": cannot create a temporary file beside it: " + errnoText(error));
  }

  errno = 0;
  const bool written =
      std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
  error = errno;
  const bool closed = std::fclose(file) == 0;
  if (!closed && error == 0) {
    error = errno;
  }
  std::error_code ignored;
  if (!written || !closed) {
    std::filesystem::remove(temporary, ignored);
    return WarpStatus::failure("cannot save " + quoted(path) + ": " +
                               (error != 0 ? errnoText(error) : std::string("write failed")));
  }

  std::error_code renameError;
  std::filesystem::rename(temporary, path, renameError);
  if (renameError) {
    std::filesystem::remove(temporary, ignored);
    return WarpStatus::failure("cannot save " + quoted(path) + ": " + renameError.message());
  }
  return WarpStatus::success();
}

}  // namespace korvel2::warp
