// What one output channel of the box shows, as the box was told: the position tables it last
// applied, its test pattern and cursor, and every picture value it received. Plain values,
// exactly as received (nothing clamped or interpreted here); the renderer decides how to draw
// them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "link/link_tables.h"
#include "link/report.h"
#include "view/picture.h"

namespace korvel2::box {
struct ChannelState;
}

namespace korvel2::view {

// Sides in the order of the side codes ("L", "R", "T", "B"); corners in the order of the
// corner codes ("OTL", "OTR", "OBL", "OBR"); colours red, green, blue.
enum Side { kLeft, kRight, kTop, kBottom };
inline constexpr int kSideCount = 4;
inline constexpr int kColourCount = 3;

struct EdgeBlendZones {
  std::array<int, kSideCount> width{};  // 0 = no blend, otherwise pixels (50..800)
  std::array<int, kSideCount> shift{};  // 0..500
  std::array<int, 4> corner{};          // -300..300
  bool marker = false;                  // the box's blend-zone marker (command 0x0202)

  friend bool operator==(const EdgeBlendZones&, const EdgeBlendZones&) = default;
};

// The blend curve values in the units sent: gamma and offset in tenths, gain 0..100.
struct BlendCurve {
  int gammaTenths = 22;  // "EBG"
  int gain = 50;         // "EBA"
  int biasTenths = 22;   // "EBL"

  friend bool operator==(const BlendCurve&, const BlendCurve&) = default;
};

struct BlackLevel {
  std::array<int, kColourCount> transition{};     // "ETR".."ETB", inside the blend zones
  std::array<int, kColourCount> nonTransition{};  // "ENR".."ENB", outside them

  friend bool operator==(const BlackLevel&, const BlackLevel&) = default;
};

struct ColourBalance {
  std::array<int, kColourCount> gain{50, 50, 50};    // "EGR".."EGB"
  std::array<int, kColourCount> offset{50, 50, 50};  // "EOR".."EOB"

  friend bool operator==(const ColourBalance&, const ColourBalance&) = default;
};

// Node gains 0..16383 (8191 = unity) and offsets -512..511, 32 nodes per row, 64 output
// pixels apart.
struct UniformityCorrection {
  bool enabled = false;
  link::UniformityTable gain{};
  link::UniformityTable offset{};

  friend bool operator==(const UniformityCorrection&, const UniformityCorrection&) = default;
};

struct VideoWallView {
  int hZoom = 0;  // steps 0..14: the picture shown (step + 1) times larger
  int vZoom = 0;
  int hPan = 0;  // 0..zoom: which part of the enlarged picture
  int vPan = 0;
  std::array<int, kSideCount> overlap{};  // -900..900

  friend bool operator==(const VideoWallView&, const VideoWallView&) = default;
};

struct BoxCursor {
  bool shown = false;
  int x = 0;  // top-left corner as the program placed it, output pixels
  int y = 0;
  Rgb colour{};

  friend bool operator==(const BoxCursor&, const BoxCursor&) = default;
};

struct ChannelOutput {
  int channel = 0;  // 0..3
  int width = 0;    // output resolution
  int height = 0;
  // Tables the channel last applied (0x1003); the identity mapping until then and after a
  // warp reset.
  bool tablesApplied = false;
  link::WarpTable xTable{};
  link::WarpTable yTable{};
  std::uint8_t patternCode = 0;  // register 0x52 of bank 5; 0 = no pattern
  BoxCursor cursor;
  EdgeBlendZones edgeBlend;
  BlendCurve blendCurve;
  BlackLevel blackLevel;
  ColourBalance colour;
  UniformityCorrection uniformity;
  VideoWallView videoWall;

  friend bool operator==(const ChannelOutput&, const ChannelOutput&) = default;
};

// The position tables of the identity mapping: XTable[r][s] = 256 r, YTable[r][s] = 256 s.
void fillIdentityTables(link::WarpTable& xTable, link::WarpTable& yTable);

// A channel as a freshly reset box shows it: identity tables, no pattern, no cursor, the
// program's default picture values and neutral uniformity nodes.
ChannelOutput defaultChannelOutput(int channel, int width, int height);

// The colour of a test pattern code the program sends ("White" .. "Yellow"); none for 0 and
// for codes the program never sends.
std::optional<Rgb> patternColour(std::uint8_t patternCode);

// Reads one channel of the box's state. Parameter values that are missing or not in the form
// the program sends keep their defaults.
ChannelOutput channelOutputFromState(const box::ChannelState& state, int channel,
                                     link::Resolution output);

}  // namespace korvel2::view
