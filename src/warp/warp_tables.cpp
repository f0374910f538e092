/*
 * Fills both shared position tables with the identity mapping.
 */
#include "warp/warp_tables.h"

namespace korvel2::warp {

void ResetWarpTables(WarpTable& XTable, WarpTable& YTable) {
  for (int r = 0; r < kTableRows; ++r) {
    for (int s = 0; s < kTableRowValues; ++s) {
      // Each sample is 16 pixels apart, or 256 sixteenths. The largest values are 124 * 256 =
      // 31744 and 77 * 256 = 19712, both within int16.
      XTable[tableIndex(r, s)] = static_cast<std::int16_t>(r * 256);
      YTable[tableIndex(r, s)] = static_cast<std::int16_t>(s * 256);
    }
  }
}

}  // namespace korvel2::warp
