/*
 * Tones an RGB picture with a channel's blend zones, black level, colour balance and uniformity.
 * prepare runs first, given the output x of each picture column and the output y of each picture
 * row: it precomputes blend weights and zone flags per axis, the two colour steps and the
 * uniformity nodes. applyToRow then tones one row, interpolating the uniformity grid once for the
 * row and across it per pixel.
 */
#include "view/tone_model.h"

#include <algorithm>
#include <cmath>

namespace korvel2::view {
namespace {

constexpr int kMaxBlendWidth = 800;
constexpr int kMaxBlendShift = 500;
constexpr double kBlackLevelFullScale = 0.25;  // offset 100 lifts black by a quarter
constexpr int kUnityColourGain = 50;
constexpr int kNeutralColourOffset = 50;
// Nodes lie every 64 output pixels, 32 across, so the node grid spans x = 0 to 1984.
constexpr int kNodeSpacing = 64;
constexpr int kNodeColumns = 32;
constexpr int kNodeRows = static_cast<int>(link::kUniformityEntries) / kNodeColumns;  // 21
constexpr double kNodeUnityGain = 8192.0;
constexpr double kNodeOffsetPerLevel = 4.0;  // 10-bit steps in an 8-bit level

struct SideZone {
  int width = 0;
  int shift = 0;
};

struct Weight {
  float weight = 1.0f;
  bool inZone = false;
};

// The weight of one side's zone at `distance` pixels from that side's edge.
Weight sideWeight(const SideZone& zone, int distance, const BlendCurve& curve) {
  // A width of 0 means no zone and full weight. The first `shift` pixels are black yet count as in
  // the zone. t is taken at the pixel centre, so with width 100 and shift 10, distance 10 gives t
  // = 0.005.
  if (zone.width <= 0) {
    return {};
  }
  if (distance < zone.shift) {
    return {0.0f, true};
  }
  if (distance >= zone.shift + zone.width) {
    return {};
  }
  const double t = (distance - zone.shift + 0.5) / zone.width;
  return {static_cast<float>(blendWeight(t, curve)), true};
}

// Weights along one axis: the product of the near side's and the far side's zones.
void axisWeights(std::span<const int> positions, int size, const SideZone& nearSide,
                 const SideZone& farSide, const BlendCurve& curve, std::vector<float>& weights,
                 std::vector<std::uint8_t>& inZone) {
  weights.resize(positions.size());
  inZone.resize(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const Weight near = sideWeight(nearSide, positions[i], curve);
    // The far side counts from the last pixel: with width 1920, position 1919 is at distance 0.
    const Weight far = sideWeight(farSide, size - 1 - positions[i], curve);
    weights[i] = near.weight * far.weight;
    inZone[i] = near.inZone || far.inZone;
  }
}

SideZone zoneOf(const EdgeBlendZones& blend, Side side) {
  return {std::clamp(blend.width[side], 0, kMaxBlendWidth),
          std::clamp(blend.shift[side], 0, kMaxBlendShift)};
}

ColourStep colourStep(const std::array<int, kColourCount>& blackLevel,
                      const ColourBalance& colour) {
  ColourStep step;
  for (std::size_t c = 0; c < kColourCount; ++c) {
    // Black level 100, gain 50 and offset 50 give add 63.75 and scale 0.75, which lifts 0 to 63.75
    // and keeps 255. Black level 0 with gain 50 and offset 50 gives exactly add 0 and scale 1, the
    // case isIdentity checks for.
    const double lift = std::clamp(blackLevel[c], 0, 100) / 100.0 * kBlackLevelFullScale;
    const double gain = std::clamp(colour.gain[c], 0, 100) / double{kUnityColourGain};
    const double offset = std::clamp(colour.offset[c], 0, 100) - kNeutralColourOffset;
    step.add[c] = static_cast<float>(gain * lift * 255.0 + offset);
    step.scale[c] = static_cast<float>(gain * (1.0 - lift));
  }
  return step;
}

bool isIdentity(const ColourStep& step) {
  for (std::size_t c = 0; c < kColourCount; ++c) {
    if (step.add[c] != 0.0f || step.scale[c] != 1.0f) {
      return false;
    }
  }
  return true;
}

std::uint32_t channelValue(float value) {
  // Clamps to 0..255 and rounds halves up before the truncating cast.
  return static_cast<std::uint32_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f);
}

}  // namespace

double blendWeight(double t, const BlendCurve& curve) {
  const double a = std::clamp(curve.gain, 0, 100) / 100.0;
  const double p = std::clamp(curve.biasTenths, 9, 25) / 10.0;
  const double gamma = std::clamp(curve.gammaTenths, 9, 30) / 10.0;
  t = std::clamp(t, 0.0, 1.0);
  // Both halves give a at t = 0.5, and f runs from 0 to 1. With a = 0.5 and exponent 2, t = 0.25
  // gives 0.125, which gamma 2.2 raises to about 0.39.
  const double f =
      t < 0.5 ? a * std::pow(2.0 * t, p) : 1.0 - (1.0 - a) * std::pow(2.0 - 2.0 * t, p);
  return std::pow(std::clamp(f, 0.0, 1.0), 1.0 / gamma);
}

void ToneModel::prepare(const ChannelOutput& output, std::span<const int> columns,
                        std::span<const int> rows) {
  rows_.assign(rows.begin(), rows.end());
  const EdgeBlendZones& blend = output.edgeBlend;
  axisWeights(columns, output.width, zoneOf(blend, kLeft), zoneOf(blend, kRight), output.blendCurve,
              columnWeight_, columnInZone_);
  axisWeights(rows, output.height, zoneOf(blend, kTop), zoneOf(blend, kBottom), output.blendCurve,
              rowWeight_, rowInZone_);
  inZone_ = colourStep(output.blackLevel.transition, output.colour);
  outsideZones_ = colourStep(output.blackLevel.nonTransition, output.colour);

  uniformity_ = output.uniformity.enabled;
  if (uniformity_) {
    for (std::size_t n = 0; n < link::kUniformityEntries; ++n) {
      // A gain g becomes (g + 1) / 8192, with unity at 8191; offsets in 10-bit steps become
      // quarter levels, from -128 to 127.75.
      nodeGain_[n] = static_cast<float>((std::clamp(output.uniformity.gain[n], 0, 16383) + 1) /
                                        kNodeUnityGain);
      nodeOffset_[n] = static_cast<float>(std::clamp(output.uniformity.offset[n], -512, 511) /
                                          kNodeOffsetPerLevel);
    }
    columnNode_.resize(columns.size());
    columnNodeFraction_.resize(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // Clamping to node 30 keeps node + 1 in range; the fraction stops at 1, so x = 2000 takes
      // node 31's values.
      const int node = std::min(columns[i] / kNodeSpacing, kNodeColumns - 2);
      columnNode_[i] = static_cast<std::uint8_t>(node);
      columnNodeFraction_[i] =
          std::min(1.0f, static_cast<float>(columns[i] - node * kNodeSpacing) / kNodeSpacing);
    }
  }

  const bool anyZone =
      std::any_of(blend.width.begin(), blend.width.end(), [](int width) { return width > 0; });
  // When this holds, every pixel comes out unchanged: weights are 1, gain is 1, offset is 0, the
  // step is the identity, and whole values round to themselves. applyToRow does not read this
  // flag.
  neutral_ = !anyZone && !uniformity_ && isIdentity(outsideZones_);
}

void ToneModel::prepareUniformityRow(int outputY) {
  // Clamped the same way as the columns, so the lower node row always exists.
  const int node = std::min(outputY / kNodeSpacing, kNodeRows - 2);
  const float fraction =
      std::min(1.0f, static_cast<float>(outputY - node * kNodeSpacing) / kNodeSpacing);
  const std::size_t upper = static_cast<std::size_t>(node) * kNodeColumns;
  const std::size_t lower = upper + kNodeColumns;
  for (std::size_t column = 0; column < kNodeColumns; ++column) {
    rowGain_[column] = nodeGain_[upper + column] +
                       (nodeGain_[lower + column] - nodeGain_[upper + column]) * fraction;
    rowOffset_[column] = nodeOffset_[upper + column] +
                         (nodeOffset_[lower + column] - nodeOffset_[upper + column]) * fraction;
  }
}

void ToneModel::applyToRow(int row, std::span<std::uint32_t> pixels) {
  const auto rowIndex = static_cast<std::size_t>(row);
  const float rowWeight = rowWeight_[rowIndex];
  const bool rowInZone = rowInZone_[rowIndex] != 0;
  if (uniformity_) {
    prepareUniformityRow(rows_[rowIndex]);
  }
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    float gain = 1.0f;
    float offset = 0.0f;
    if (uniformity_) {
      const std::size_t node = columnNode_[i];
      const float fraction = columnNodeFraction_[i];
      gain = rowGain_[node] + (rowGain_[node + 1] - rowGain_[node]) * fraction;
      offset = rowOffset_[node] + (rowOffset_[node + 1] - rowOffset_[node]) * fraction;
    }
    // A pixel is in a zone when its row or its column is; it then uses the transition black level.
    const ColourStep& step = (rowInZone || columnInZone_[i] != 0) ? inZone_ : outsideZones_;
    const float sourceScale = columnWeight_[i] * rowWeight * gain;
    const Rgb source = unpackPixel(pixels[i]);
    // Uniformity gain scales both the black lift and the source, and its offset is added after;
    // the blend weights scale only the source, so lifted black stays in blend zones. With weight
    // 0.5, gain 1 and the identity step, 200 becomes 100.
    const float red = gain * step.add[0] + offset + source.red * sourceScale * step.scale[0];
    const float green = gain * step.add[1] + offset + source.green * sourceScale * step.scale[1];
    const float blue = gain * step.add[2] + offset + source.blue * sourceScale * step.scale[2];
    pixels[i] =
        0xFF000000u | (channelValue(red) << 16) | (channelValue(green) << 8) | channelValue(blue);
  }
}

}  // namespace korvel2::view
