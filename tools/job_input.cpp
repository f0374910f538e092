#include "job_input.h"

#include <algorithm>

#include "warp/warp_file.h"

namespace korvel2::tools {

std::optional<job::Job> readJobInput(const std::filesystem::path& file, std::string& problem) {
  // JOB-READER: replaced by the job-file reader once it is on this branch.
  problem = file.string() + ": job files cannot be read by this build";
  return std::nullopt;
}

std::unique_ptr<warp::WarpModel> buildJobChannel(const job::Job& job, int channel,
                                                 std::string& problem) {
  const auto found = std::find_if(job.channels.begin(), job.channels.end(),
                                  [channel](const job::ChannelJob& held) {
                                    return held.channel == channel + 1;
                                  });
  if (found == job.channels.end()) {
    problem = "CH " + std::to_string(channel + 1) + " is not in the job";
    return nullptr;
  }
  // Laid out exactly as loading a warp settings file does for a channel the box reports.
  warp::WarpFileContents contents;
  contents.channels[static_cast<std::size_t>(channel)] = found->warp;
  auto model = std::make_unique<warp::WarpModel>();
  if (const warp::WarpStatus built = warp::applyWarpFile(*model, contents, 1u << channel, nullptr);
      !built) {
    problem = "CH " + std::to_string(channel + 1) + ": " + built.message();
    return nullptr;
  }
  return model;
}

}  // namespace korvel2::tools
