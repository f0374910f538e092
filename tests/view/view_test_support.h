// Shared helpers of the view tests.
#pragma once

#include <gtest/gtest.h>

#include <iomanip>
#include <ostream>

#include "view/channel_output.h"
#include "view/picture.h"
#include "warp/warp_model.h"

namespace korvel2::view {

// Pixels print as 0xAARRGGBB in failure messages.
struct ShownPixel {
  Pixel value;
  friend bool operator==(const ShownPixel&, const ShownPixel&) = default;
  friend std::ostream& operator<<(std::ostream& out, const ShownPixel& pixel) {
    return out << "0x" << std::hex << std::setw(8) << std::setfill('0') << pixel.value << std::dec;
  }
};

inline ShownPixel shown(Pixel pixel) {
  return {pixel};
}

namespace testing {

// Channel `channel` of a 1920 x 1080 box with the tables of a warp model's channel 0 after an
// edit: the mode, offsets and corner offsets given by `edit`, then a table build.
template <typename Edit>
ChannelOutput outputWithWarp(int mode, Edit edit, int channel = 0) {
  warp::WarpModel model;
  model.SetGridMode(0, mode);
  EXPECT_TRUE(model.SetOutputResolution(0, 1920, 1080).ok());
  edit(model.channel(0));
  model.RenewGrid(0);
  EXPECT_TRUE(model.BuildWarpTables(0).ok());
  ChannelOutput output = defaultChannelOutput(channel, 1920, 1080);
  output.tablesApplied = true;
  output.xTable = model.XTable;
  output.yTable = model.YTable;
  return output;
}

}  // namespace testing
}  // namespace korvel2::view
