// Shared set-up for the warp tests.
#pragma once

#include <gtest/gtest.h>

#include "warp/warp_model.h"

namespace korvel2::warp::testing {

// A model whose channel 0 is laid out at 1920 x 1080 in the given mode.
inline WarpModel modelAt1920x1080(int mode = 0) {
  WarpModel model;
  model.SetGridMode(0, mode);
  EXPECT_TRUE(model.SetOutputResolution(0, 1920, 1080).ok());
  return model;
}

inline std::int16_t xWord(const WarpModel& model, int r, int s) {
  return model.XTable[tableIndex(r, s)];
}
inline std::int16_t yWord(const WarpModel& model, int r, int s) {
  return model.YTable[tableIndex(r, s)];
}

}  // namespace korvel2::warp::testing
