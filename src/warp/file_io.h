// Whole-file reading and writing for the warp layer, on the program's shared file helpers
// (files/): only a regular file no longer than asked is read, and writing replaces the target
// atomically, so a failed write never destroys the file that was there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "warp/warp_status.h"

namespace korvel2::warp {

// The file's bytes; fails when it is not a regular file, cannot be read or is longer than
// maxSize (so that a large file picked by mistake is not read into memory).
WarpResult<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path,
                                                    std::size_t maxSize);

// Replaces (or creates) `path` with `bytes`. On failure the previous file, if any, is left as
// it was and no temporary file remains.
WarpStatus writeFileAtomically(const std::filesystem::path& path,
                               std::span<const std::uint8_t> bytes);

}  // namespace korvel2::warp
