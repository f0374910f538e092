// The pages of the window's page control PCMain, by index. A hidden page keeps its index, so
// these numbers hold whether or not the edge-blend pages are showing.
#pragma once

namespace korvel2 {

enum PageIndex {
  kWarpAdjustPage = 0,
  kVideoWallPage = 1,
  kEdgeBlend1Page = 2,
  kEdgeBlend2Page = 3,
  kUniformityPage = 4,
  kRegisterPage = 5,
};

}  // namespace korvel2
