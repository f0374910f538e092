// The job file (".k2job"): a job as versioned JSON text, described field by field in
// docs/job-file.md. The writer writes every field; the reader takes only a file it can restore
// completely, and otherwise names the first field that is wrong (missing, of the wrong type or
// outside what the box takes), so that a refused file changes nothing.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "job/job.h"
#include "warp/warp_status.h"

namespace korvel2::job {

// The value of the file's "format" key.
inline constexpr std::string_view kJobFormatName = "korvel2-job";

// The longest job file read; a written job of four channels is far smaller.
inline constexpr std::size_t kMaxJobFileSize = 4 * 1024 * 1024;

// Reads and checks a job's text. The channels come back in ascending order. On failure the
// message names the field, as "channels[1].video_wall.pan_h: 5 is outside 0..3".
warp::WarpResult<Job> parseJob(std::string_view text);

// The job as the text of a job file, every field written, ending with a newline.
std::string formatJob(const Job& job);

// Reads a job file (a regular file of at most kMaxJobFileSize bytes, never blocking) and checks
// it as parseJob does; the message names the file on a read failure.
warp::WarpResult<Job> readJobFile(const std::filesystem::path& path);

// Writes the job like every other save of the program: a regular file is replaced atomically,
// a symbolic link is written through, a FIFO or device is written directly, "-" is standard
// output.
warp::WarpStatus saveJobFile(const Job& job, const std::filesystem::path& path);

}  // namespace korvel2::job
