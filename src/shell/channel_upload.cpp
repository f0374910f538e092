/*
 * Replays a channel's stored picture values and uniformity to the box. The values go out through
 * the parameter table, and the uniformity goes out with the link switched to that channel for the
 * duration.
 */
#include "channel_upload.h"

#include "adjust/picture_parameters.h"
#include "adjust/uniformity_tables.h"
#include "link/device_link.h"

namespace korvel2 {

namespace {

// The nodes a uniformity reset sets: unity gain and no offset.
constexpr int kResetNodes = adjust::UniformityGridColumns * adjust::UniformityGridRows;

bool differsFromReset(const warp::UniformityNodes& nodes, int node) {
  return nodes.gain[node] != adjust::UnityGain || nodes.offset[node] != 0;
}

}  // namespace

void sendChannelPicture(link::DeviceLink& link, int channel, const adjust::ChannelPicture& picture,
                        const warp::UniformityNodes* nodes) {
  for (const adjust::PictureParameter& row : adjust::kPictureParameters) {
    // Each table row names its ChannelPicture member, read here through the pointer to member.
    link.SendPictureParameter(channel, row, picture.*row.field);
  }
  if (nodes == nullptr) {
    return;
  }
  // The uniformity senders address the current channel.
  const int current = link.CurrentChannel();
  link.setCurrentChannel(channel);
  link.ResetUniformity();
  const auto enable = static_cast<std::uint8_t>(picture.UniEnable);
  // After the reset only nodes that differ from it are sent, so a channel with three changed nodes
  // costs three updates instead of a whole grid.
  for (int node = 0; node < kResetNodes; ++node) {
    if (differsFromReset(*nodes, node)) {
      link.UpdateUniformity(node, nodes->gain[node], nodes->offset[node], enable);
    }
  }
  link.SetUniformityEnable(picture.UniEnable != 0);
  link.setCurrentChannel(current);
}

}  // namespace korvel2
