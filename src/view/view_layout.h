// Where the projector view puts the channels' pictures in its drawing area: the current channel
// alone, or every channel that can be shown side by side in channel order, as a wall. Every
// picture has the same scale, the largest (at most 1) at which they all fit, and the pictures
// are centred in the area.
#pragma once

#include <vector>

#include "view/box_output.h"
#include "view/channel_renderer.h"

namespace korvel2::view {

enum class ViewShows {
  CurrentChannel,
  Wall,
};

// Pixels between two pictures of the wall.
inline constexpr int kWallGap = 8;

struct ChannelPlace {
  int channel = 0;
  int x = 0;  // top-left corner in the area
  int y = 0;
  PictureSize size;  // the picture, scaledSize of the channel's output

  friend bool operator==(const ChannelPlace&, const ChannelPlace&) = default;
};

struct ViewLayout {
  // In (0, 1]; 0 when nothing is shown (no channel to show, or no area).
  double scale = 0.0;
  std::vector<ChannelPlace> places;  // in channel order

  friend bool operator==(const ViewLayout&, const ViewLayout&) = default;
};

// The layout for an area of `areaWidth` x `areaHeight` pixels. Only channels `box` holds (those
// present whose size the tables cover) are placed; in CurrentChannel that is `currentChannel`
// or nothing.
ViewLayout layOutView(const BoxOutput& box, ViewShows shows, int currentChannel, int areaWidth,
                      int areaHeight);

}  // namespace korvel2::view
