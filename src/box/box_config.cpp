/*
 * Builds the preset: all four channels present at 1920 x 1080 output and input, with edge blend
 * capability 1.
 */
#include "box/box_config.h"

namespace korvel2::box {

BoxConfig BoxConfig::fourChannelPreset() {
  BoxConfig config;
  for (ChannelSetup& channel : config.channels) {
    channel = {true, {1920, 1080}, {1920, 1080}};
  }
  config.edgeBlendCapability = 1;
  return config;
}

}  // namespace korvel2::box
