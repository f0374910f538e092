#include "link/report_trace.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>

namespace korvel2::link {

namespace {

std::FILE* openForAppending(const std::filesystem::path& path) {
#ifdef _WIN32
  return _wfopen(path.c_str(), L"ab");
#else
  return std::fopen(path.c_str(), "ab");
#endif
}

// The report in lower-case hex, two digits per byte, report ID first.
std::array<char, 2 * kReportSize> hexOf(const Report& report) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::array<char, 2 * kReportSize> hex;
  for (std::size_t i = 0; i < report.size(); ++i) {
    hex[2 * i] = kDigits[report[i] >> 4];
    hex[2 * i + 1] = kDigits[report[i] & 0x0F];
  }
  return hex;
}

}  // namespace

ReportTraceFile::ReportTraceFile(const std::filesystem::path& path, const Clock& clock)
    : clock_(clock), path_(path), file_(openForAppending(path)) {
  if (file_ == nullptr) {
    const int error = errno;
    throw std::runtime_error("cannot write the protocol trace to \"" + path.string() +
                             "\": " + (error != 0 ? std::strerror(error) : "cannot be opened"));
  }
}

ReportTraceFile::~ReportTraceFile() {
  std::fclose(file_);
}

void ReportTraceFile::reportWritten(const Report& report) {
  append('>', report);
}

void ReportTraceFile::reportReceived(const Report& report) {
  append('<', report);
}

void ReportTraceFile::append(char direction, const Report& report) {
  const auto hex = hexOf(report);
  std::lock_guard lock(mutex_);
  if (failed_) {
    return;
  }
  // The time is taken under the lock, so the lines of the two threads stay in time order.
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(clock_.now().time_since_epoch());
  const bool written = std::fprintf(file_, "%lld %c ", static_cast<long long>(milliseconds.count()),
                                    direction) > 0 &&
                       std::fwrite(hex.data(), 1, hex.size(), file_) == hex.size() &&
                       std::fputc('\n', file_) != EOF && std::fflush(file_) == 0;
  if (!written) {
    // A full disk must not stop the program; the user learns once that the trace is cut short.
    failed_ = true;
    const int error = errno;
    std::fprintf(stderr, "korvel2: the protocol trace \"%s\" stops here: %s\n",
                 path_.string().c_str(), std::strerror(error));
  }
}

}  // namespace korvel2::link
