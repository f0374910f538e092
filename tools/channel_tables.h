// Building one channel's tables from a warp settings file exactly as the window's loader lays
// the channel out, for the command-line tools.
#pragma once

#include <filesystem>
#include <memory>

#include "warp/warp_model.h"
#include "warp/warp_status.h"

namespace korvel2::tools {

// Checks the file as the loader does, lays out `channel` (0..3) from it as for a channel the box
// reports and builds its tables (model->XTable, model->YTable, the channel's output size).
// Fails with a one-line message when the file is invalid or the tables cannot be built.
warp::WarpResult<std::unique_ptr<warp::WarpModel>> buildChannelTables(
    const std::filesystem::path& file, int channel);

}  // namespace korvel2::tools
