#include "align/channel_geometry.h"

#include <memory>

#include "warp/warp_model.h"

namespace korvel2::align {

warp::WarpResult<ChannelGeometry> channelGeometry(std::int32_t width, std::int32_t height) {
  // The model is large (four channels with their histories): keep it off the stack.
  auto model = std::make_unique<warp::WarpModel>();
  if (warp::WarpStatus laidOut = model->SetOutputResolution(0, width, height); !laidOut) {
    return laidOut;
  }
  const warp::ChannelWarp& channel = model->channel(0);
  return ChannelGeometry{channel.OutputWidth, channel.OutputHeight, channel.ColumnX, channel.RowY};
}

}  // namespace korvel2::align
