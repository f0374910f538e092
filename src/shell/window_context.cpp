/*
 * Reads the current channel from the link on every call and returns that channel's picture
 * settings and warp. Each accessor therefore follows the link's channel.
 */
#include "window_context.h"

#include "link/device_link.h"
#include "warp/warp_model.h"

namespace korvel2 {

int WindowContext::CurrentChannel() const {
  return link.CurrentChannel();
}

bool WindowContext::Connected() const {
  return link.Connected();
}

adjust::ChannelPicture& WindowContext::currentPicture() const {
  return picture.at(static_cast<std::size_t>(CurrentChannel()));
}

warp::ChannelWarp& WindowContext::currentWarp() const {
  return warp.channel(CurrentChannel());
}

}  // namespace korvel2
