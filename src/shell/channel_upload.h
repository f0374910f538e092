// Sending a channel's picture values and uniformity nodes to the box as a whole, for an undo or
// redo of a step that holds them (and, later, a whole job going to the box).
#pragma once

#include "adjust/channel_picture.h"
#include "warp/channel_snapshot.h"

namespace korvel2::link {
class DeviceLink;
}

namespace korvel2 {

// Every sent picture parameter of `picture` to `channel`, in the order of the parameter table,
// with the busy pause after those that need one; then, when `nodes` is given, the uniformity:
// a reset, each node that differs from the reset's values, and the uniformity switch. The
// link's current channel is the same afterwards.
void sendChannelPicture(link::DeviceLink& link, int channel, const adjust::ChannelPicture& picture,
                        const warp::UniformityNodes* nodes);

}  // namespace korvel2
