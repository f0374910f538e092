// Renders every present channel of the box, each at the same scale, for a view that shows the
// channels side by side as a wall. The caller lays the pictures out.
#pragma once

#include <array>

#include "view/box_output.h"
#include "view/channel_renderer.h"

namespace korvel2::view {

// One picture per channel, channel order; 0 x 0 for a channel that is not shown.
using WallPictures = std::array<Picture, kBoxChannels>;

class WallRenderer {
 public:
  void render(const BoxOutput& box, WallPictures& pictures, const RenderOptions& options = {});

 private:
  std::array<ChannelRenderer, kBoxChannels> renderers_;
};

}  // namespace korvel2::view
