/*
 * Places the shown channels' pictures in one centred row. It collects the channels to show, picks
 * one scale that fits their summed widths plus the gaps and the tallest height, then positions
 * each picture left to right.
 */
#include "view/view_layout.h"

#include <algorithm>

namespace korvel2::view {

ViewLayout layOutView(const BoxOutput& box, ViewShows shows, int currentChannel, int areaWidth,
                      int areaHeight) {
  std::vector<const ChannelOutput*> shown;
  for (int ch = 0; ch < kBoxChannels; ++ch) {
    const auto& output = box.channels[static_cast<std::size_t>(ch)];
    // In Wall every present channel is shown; otherwise only the current one, if present.
    if (output && (shows == ViewShows::Wall || ch == currentChannel)) {
      shown.push_back(&*output);
    }
  }
  // One gap between each pair of pictures: three pictures need 16 pixels.
  const int gaps = kWallGap * (static_cast<int>(shown.size()) - 1);
  ViewLayout layout;
  if (shown.empty() || areaWidth - gaps < 1 || areaHeight < 1) {
    return layout;
  }
  int totalWidth = 0;
  int tallest = 0;
  for (const ChannelOutput* output : shown) {
    totalWidth += output->width;
    tallest = std::max(tallest, output->height);
  }
  // Example: two 1920 x 1080 channels in a 1000 x 400 area give min(1, 992 / 3840, 400 / 1080), so
  // the scale is about 0.258 and width decides.
  layout.scale = std::min({1.0, static_cast<double>(areaWidth - gaps) / totalWidth,
                           static_cast<double>(areaHeight) / tallest});

  for (const ChannelOutput* output : shown) {
    layout.places.push_back(
        {output->channel, 0, 0, scaledSize(output->width, output->height, layout.scale)});
  }
  // Each picture rounds its own size, so the row is measured from the pictures themselves.
  int rowWidth = gaps;
  int rowHeight = 0;
  for (const ChannelPlace& place : layout.places) {
    rowWidth += place.size.width;
    rowHeight = std::max(rowHeight, place.size.height);
  }
  // A row wider than the area starts at 0 rather than at a negative x.
  int x = std::max(0, (areaWidth - rowWidth) / 2);
  const int top = std::max(0, (areaHeight - rowHeight) / 2);
  for (ChannelPlace& place : layout.places) {
    place.x = x;
    // Shorter pictures are centred vertically within the row.
    place.y = top + (rowHeight - place.size.height) / 2;
    x += place.size.width + kWallGap;
  }
  return layout;
}

}  // namespace korvel2::view
