/*
 * Turns a job file into a job, and one channel of that job into a built warp model. Each failure
 * comes back as an empty result plus a one-line message in the caller's `problem` string.
 */
#include "job_input.h"

#include <algorithm>

#include "job/job_file.h"
#include "job/job_state.h"

namespace korvel2::tools {

std::optional<job::Job> readJobInput(const std::filesystem::path& file, std::string& problem) {
  warp::WarpResult<job::Job> read = job::readJobFile(file);
  if (!read) {
    // A read failure names the file already; a malformed job names its field.
    problem = read.message().find(file.string()) == std::string::npos
                  ? file.string() + ": " + read.message()
                  : read.message();
    return std::nullopt;
  }
  return std::move(read.value());
}

std::unique_ptr<warp::WarpModel> buildJobChannel(const job::Job& job, int channel,
                                                 std::string& problem) {
  const auto found = std::find_if(job.channels.begin(), job.channels.end(),
                                  [channel](const job::ChannelJob& held) {
                                    // Job channels are numbered from 1, while `channel` counts
                                    // from 0, so index 0 matches the entry whose channel is 1.
                                    return held.channel == channel + 1;
                                  });
  if (found == job.channels.end()) {
    problem = "CH " + std::to_string(channel + 1) + " is not in the job";
    return nullptr;
  }
  auto laidOut = job::laidOutChannel(*found);
  if (!laidOut) {
    problem = "CH " + std::to_string(channel + 1) + ": " + laidOut.message();
    return nullptr;
  }
  return std::move(laidOut.value());
}

}  // namespace korvel2::tools
