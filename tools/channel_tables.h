// What the command-line tools share: reading a channel number and building one channel's
// tables from a warp settings file exactly as the window's loader lays the channel out.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "warp/warp_model.h"
#include "warp/warp_status.h"

namespace korvel2::tools {

// "0".."3" and nothing else.
bool parseChannel(std::string_view text, int& channel);

// Checks the file as the loader does, lays out `channel` from it as for a channel the box
// reports and builds its tables (model->XTable, model->YTable, the channel's output size).
// Fails with a one-line message when the file is invalid or the tables cannot be built.
warp::WarpResult<std::unique_ptr<warp::WarpModel>> buildChannelTables(
    const std::filesystem::path& file, int channel);

}  // namespace korvel2::tools
