// Saving the warp of all four channels to a settings file and loading it back into the
// model.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "warp/warp_file_format.h"
#include "warp/warp_status.h"

namespace korvel2::warp {

class WarpModel;

// Reads and checks a settings file without touching any model.
WarpResult<WarpFileContents> readWarpFile(const std::filesystem::path& path);

// Writes the four channels of the model, present or not, replacing the file atomically.
WarpStatus saveWarpFile(const WarpModel& model, const std::filesystem::path& path);

// Called for each present channel right after its tables were built: send them to the box
// and return once the transfer is done. Returning false stops the load there (for instance
// when the box stopped answering); the later channels are then left untouched.
using SendTablesAndWait = std::function<bool(int channel)>;

// Whether the contents can be loaded into the model for the channels of channelMask: a present
// channel needs a block that holds a warp (not 0 x 0) whose tables can be built (tried on a
// copy of the model). applyWarpFile checks this before anything changes.
WarpStatus checkWarpFileForChannels(const WarpModel& model, const WarpFileContents& contents,
                                    std::uint32_t channelMask);

// Loads checked file contents into the model. A channel whose bit is set in channelMask (the
// box reported it) takes the file's mode and resolution, is laid out and reset, takes the
// file's offsets, and gets its tables built and sent through sendTablesAndWait, one channel
// after another. Any other channel only has its stored values copied in, with nothing
// recomputed. Undo stacks are not touched.
//
// Contents that checkWarpFileForChannels refuses (a present channel unset, or a warp whose
// tables cannot be built) are refused before anything changes.
// Afterwards the caller restores its current channel, shows it and copies its grid to
// FinalGrid (CopyGridToFinal).
WarpStatus applyWarpFile(WarpModel& model, const WarpFileContents& contents,
                         std::uint32_t channelMask, const SendTablesAndWait& sendTablesAndWait);

// applyWarpFile without its check, for a caller that has just had checkWarpFileForChannels
// accept the contents for this model and mask (the check builds every present channel once).
WarpStatus applyCheckedWarpFile(WarpModel& model, const WarpFileContents& contents,
                                std::uint32_t channelMask,
                                const SendTablesAndWait& sendTablesAndWait);

}  // namespace korvel2::warp
