// The protocol trace: every report written to the box and every report received from it,
// appended to a file as one line each:
//
//   <milliseconds since the clock started> <'>' written | '<' received> <513 bytes in hex>
//
// e.g. "1234 > 0000000000010000...". The hex is lower-case, report ID first, no spaces. Each
// line is flushed as it is written, so a crash keeps everything before it.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>

#include "link/clock.h"
#include "link/report_observer.h"

namespace korvel2::link {

class ReportTraceFile final : public ReportObserver {
 public:
  // Opens `path` for appending (creating it); throws std::runtime_error with a message that
  // names the file and the reason when it cannot be written. `clock` must outlive the trace.
  ReportTraceFile(const std::filesystem::path& path, const Clock& clock);
  ~ReportTraceFile() override;

  ReportTraceFile(const ReportTraceFile&) = delete;
  ReportTraceFile& operator=(const ReportTraceFile&) = delete;

  // Safe from any thread: the UI thread writes, the reader thread receives.
  void reportWritten(const Report& report) override;
  void reportReceived(const Report& report) override;

 private:
  void append(char direction, const Report& report);

  const Clock& clock_;
  std::filesystem::path path_;
  std::mutex mutex_;  // one line at a time, in the order of their times
  std::FILE* file_ = nullptr;
  bool failed_ = false;  // a write failed (disk full): said once on stderr, then no more lines
};

}  // namespace korvel2::link
