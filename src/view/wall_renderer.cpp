/*
 * Renders each present channel with the renderer kept for that channel index, and empties the
 * pictures of absent channels.
 */
#include "view/wall_renderer.h"

namespace korvel2::view {

void WallRenderer::render(const BoxOutput& box, WallPictures& pictures,
                          const RenderOptions& options) {
  for (std::size_t ch = 0; ch < kBoxChannels; ++ch) {
    if (box.channels[ch]) {
      renderers_[ch].render(*box.channels[ch], pictures[ch], options);
    } else {
      pictures[ch].resize(0, 0);
    }
  }
}

}  // namespace korvel2::view
