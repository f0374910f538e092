// Sending one picture parameter of a channel as its row of adjust::kPictureParameters says:
// the row's code, the value encoded as the row encodes it, and the busy pause after the rows
// that keep the box busy.
#pragma once

#include <cstdint>

#include "adjust/picture_parameters.h"
#include "link/device_link.h"

namespace korvel2::job {

// `channel` is 0..3; `value` must be one the row accepts.
void sendPictureParameter(link::DeviceLink& link, int channel, const adjust::PictureParameter& row,
                          std::int32_t value);

// Whether a uniformity node's gain (0..16383) and offset (-512..511) fit the box's node format.
constexpr bool isUniformityNodeSendable(std::int32_t gain, std::int32_t offset) {
  return gain >= 0 && gain <= 16383 && offset >= -512 && offset <= 511;
}

}  // namespace korvel2::job
