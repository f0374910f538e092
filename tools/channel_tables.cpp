#include "channel_tables.h"

#include "warp/warp_file.h"

namespace korvel2::tools {

warp::WarpResult<std::unique_ptr<warp::WarpModel>> buildChannelTables(
    const std::filesystem::path& file, int channel) {
  warp::WarpResult<warp::WarpFileContents> contents = warp::readWarpFile(file);
  if (!contents) {
    return contents.status();
  }
  // Laid out exactly as loading the file does for a channel the box reports.
  auto model = std::make_unique<warp::WarpModel>();
  if (warp::WarpStatus status =
          warp::applyWarpFile(*model, contents.value(), 1u << channel, nullptr);
      !status) {
    return status;
  }
  return model;
}

}  // namespace korvel2::tools
