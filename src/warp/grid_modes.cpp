/*
 * Holds each mode's control-column and control-row flags and derives line counts, captions and
 * ordered line lists from them. Each table has one row per mode and one 0/1 flag per grid line.
 * countLines and controlLines index the table without checking the mode, so callers must pass a
 * valid one; only modeCaption checks.
 */
#include "warp/grid_modes.h"

namespace korvel2::warp {

namespace {

constexpr std::array<std::uint8_t, kGridLines> kEdgesOnly = {1, 0, 0, 0, 0, 0, 0, 0, 0,
                                                             0, 0, 0, 0, 0, 0, 0, 1};
constexpr std::array<std::uint8_t, kGridLines> kEvery8th = {1, 0, 0, 0, 0, 0, 0, 0, 1,
                                                            0, 0, 0, 0, 0, 0, 0, 1};
constexpr std::array<std::uint8_t, kGridLines> kEvery4th = {1, 0, 0, 0, 1, 0, 0, 0, 1,
                                                            0, 0, 0, 1, 0, 0, 0, 1};
constexpr std::array<std::uint8_t, kGridLines> kEvery2nd = {1, 0, 1, 0, 1, 0, 1, 0, 1,
                                                            0, 1, 0, 1, 0, 1, 0, 1};
constexpr std::array<std::uint8_t, kGridLines> kEveryLine = {1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                             1, 1, 1, 1, 1, 1, 1, 1};

// Summing works because the flags are only 0 or 1. For example, mode 2 gives 5 columns (kEvery4th)
// and 3 rows (kEvery8th), which matches its caption "5x3".
int countLines(const ControlLineTable& table, int mode) {
  int count = 0;
  for (std::uint8_t active : table[mode]) {
    count += active;
  }
  return count;
}

}  // namespace

//                                      2x2         3x3        5x3        5x5        9x5
//                                      9x9         17x17
const ControlLineTable ModeColumnActive = {kEdgesOnly, kEvery8th, kEvery4th, kEvery4th,
                                           kEvery2nd,  kEvery2nd, kEveryLine};
const ControlLineTable ModeRowActive = {kEdgesOnly, kEvery8th, kEvery8th, kEvery4th,
                                        kEvery4th,  kEvery2nd, kEveryLine};

int modeColumnCount(int mode) {
  return countLines(ModeColumnActive, mode);
}
int modeRowCount(int mode) {
  return countLines(ModeRowActive, mode);
}

const char* modeCaption(int mode) {
  static constexpr std::array<const char*, kGridModeCount> kCaptions = {"2x2", "3x3", "5x3",  "5x5",
                                                                        "9x5", "9x9", "17x17"};
  return isValidGridMode(mode) ? kCaptions[mode] : "?";
}

// Lines are listed in increasing grid order, and count cannot exceed kGridLines. For example,
// kEvery4th gives index {0, 4, 8, 12, 16} and count 5.
ControlLines controlLines(const ControlLineTable& table, int mode) {
  ControlLines lines;
  for (int line = 0; line < kGridLines; ++line) {
    if (table[mode][line] != 0) {
      lines.index[lines.count++] = line;
    }
  }
  return lines;
}

}  // namespace korvel2::warp
