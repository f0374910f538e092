// A job file as korvel2-cli reads it, and one of its channels laid out and built.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "job/job.h"
#include "warp/warp_model.h"

namespace korvel2::tools {

// The job in `file`; empty with a one-line message naming the file and the problem (for a
// malformed job, the field) when it cannot be used.
std::optional<job::Job> readJobInput(const std::filesystem::path& file, std::string& problem);

// `channel` (0..3) of the job laid out and built: the model's final grid and tables are that
// channel's. Null with the problem when the job does not hold the channel or its tables cannot
// be built.
std::unique_ptr<warp::WarpModel> buildJobChannel(const job::Job& job, int channel,
                                                 std::string& problem);

}  // namespace korvel2::tools
