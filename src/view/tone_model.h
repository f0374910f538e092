// How the view turns the blend, black-level, colour and uniformity values into pixel values.
// How the box itself computes them is not known from what it is sent, so these are simple
// models, stated here and in the view's help text; only the warp is exact to the tables.
//
// For a source value v (0..255) of one colour at an output pixel:
//   blend        w  = product of the weights of the blend zones the pixel lies in (1 outside)
//   black level  v1 = o * 255 + v * w * (1 - o)
//   colour       v2 = v1 * g + b
//   uniformity   v3 = v2 * ug + uo
// rounded and clamped to 0..255, with
//   blend zone   a ramp t from 0 at the zone's outer edge to 1 at its inner edge, shaped by the
//                classic edge-blend curve with centre value a = gain / 100 and exponent
//                p = offset ("EBL") / 10:  f = a (2t)^p below t = 1/2, 1 - (1 - a)(2 - 2t)^p
//                above, then gamma-encoded: w = f^(1 / gamma) with gamma = "EBG" / 10, so two
//                overlapping projectors add up to full light. The zone of a side starts `shift`
//                pixels in from the edge; the strip outside it gets w = 0.
//   black level  o = offset / 100 * 1/4 of full scale: the transition offsets inside a blend
//                zone (or its shift strip), the non-transition offsets elsewhere.
//   colour       g = gain / 50 (50 = unity), b = offset - 50 levels.
//   uniformity   ug = (node gain + 1) / 8192, uo = node offset / 4 levels (10-bit steps),
//                interpolated bilinearly between the nodes 64 pixels apart; only while on.
// Values outside the ranges the program sends are clamped into them first.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "view/channel_output.h"

namespace korvel2::view {

// The blend weight at ramp position t (0..1) for the channel's curve values.
double blendWeight(double t, const BlendCurve& curve);

// Black level, colour and uniformity folded into one affine step per colour: with the pixel's
// blend weight w and uniformity (ug, uo), out = ug * add + uo + v * (w * ug) * scale.
struct ColourStep {
  std::array<float, kColourCount> add{};
  std::array<float, kColourCount> scale{};
};

// Per frame: the blend weights and zones of the picture's sample columns and rows, the two
// colour steps (inside and outside the blend zones) and the uniformity set-up. Kept between
// frames so that its arrays are reused.
class ToneModel {
 public:
  // Sets the model up for a frame; `columns` and `rows` are the output pixel positions the
  // picture samples.
  void prepare(const ChannelOutput& output, std::span<const int> columns,
               std::span<const int> rows);

  // True when every pixel keeps its source value: nothing to do.
  bool neutral() const { return neutral_; }

  // Applies the model to one picture row (sample row index `row`) in place.
  void applyToRow(int row, std::span<std::uint32_t> pixels);

 private:
  void prepareUniformityRow(int outputY);

  bool neutral_ = true;
  ColourStep inZone_;
  ColourStep outsideZones_;
  std::vector<float> columnWeight_;
  std::vector<std::uint8_t> columnInZone_;
  std::vector<float> rowWeight_;
  std::vector<std::uint8_t> rowInZone_;
  std::vector<int> rows_;

  bool uniformity_ = false;
  std::array<float, link::kUniformityEntries> nodeGain_{};
  std::array<float, link::kUniformityEntries> nodeOffset_{};
  std::vector<std::uint8_t> columnNode_;   // left node column of each sample column
  std::vector<float> columnNodeFraction_;  // 0..1 towards the next node column
  std::array<float, 32> rowGain_{};        // the node row interpolated for the current row
  std::array<float, 32> rowOffset_{};
};

}  // namespace korvel2::view
