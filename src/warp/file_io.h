// Whole-file reading and writing for the warp layer. Writing replaces the target atomically:
// the content goes to a temporary file in the same folder, which is flushed and then renamed
// over the target, so a failed write never destroys the file that was there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "warp/warp_status.h"

namespace korvel2::warp {

// The file's bytes; fails when it cannot be read or is longer than maxSize (so that a large
// file picked by mistake is not read into memory).
WarpResult<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path,
                                                    std::size_t maxSize);

// Replaces (or creates) `path` with `bytes`. On failure the previous file, if any, is left as
// it was and no temporary file remains.
WarpStatus writeFileAtomically(const std::filesystem::path& path,
                               std::span<const std::uint8_t> bytes);

}  // namespace korvel2::warp
