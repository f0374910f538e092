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

// A block of 0 x 0 means "not in this file": a present channel whose block is unset is skipped
// by the load and keeps what it has, so a file saved on a box with fewer channels loads the
// channels it holds. These are the present channels (bits of channelMask) the file skips.
std::uint32_t channelsNotInFile(const WarpFileContents& contents, std::uint32_t channelMask);

// Whether the contents can be loaded into the model for the channels of channelMask: the file
// must hold a warp for at least one present channel (any file will do when no channel is
// present), and each present channel it holds must have tables that can be built (tried on a
// copy of the model). applyWarpFile checks this before anything changes.
WarpStatus checkWarpFileForChannels(const WarpModel& model, const WarpFileContents& contents,
                                    std::uint32_t channelMask);

// Lays one channel out from a block as a load does for a present channel: the block's mode and
// resolution, the grid reset, the block's offsets, then its tables built. On failure the
// channel is left part-way and must not be sent.
WarpStatus loadWarpFileChannel(WarpModel& model, int channel, const WarpFileChannel& stored);

// Loads checked file contents into the model. A channel whose bit is set in channelMask (the
// box reported it) and that the file holds takes the file's mode and resolution, is laid out
// and reset, takes the file's offsets, and gets its tables built and sent through
// sendTablesAndWait, one channel after another; a present channel the file does not hold (see
// channelsNotInFile) is left as it is. Any other channel only has its stored values copied in,
// with nothing recomputed. Undo stacks are not touched.
//
// Contents that checkWarpFileForChannels refuses (none of the present channels held, or a warp
// whose tables cannot be built) are refused before anything changes.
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
