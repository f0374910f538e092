// A camera that looks at the box's output through a scene: each channel's projector lands
// where the scene's homography puts it, seen through the scene's lens, blurred, with noise and
// ambient light. capture() renders what the box outputs now (cursor, warp and blend included)
// with the projector view's renderer, so alignment can run end to end without hardware.
//
// How a frame is made: each camera pixel averages 4 x 4 samples spread evenly over it. A
// sample's position is undistorted (Newton's method on the radius) and taken through each
// channel's inverse homography to an output position, which shows its nearest output pixel in
// grey; the channels' light adds up, as overlapping projectors do. These positions are worked
// out exactly at the corners of every camera pixel, once per scene and channel size, and the
// samples inside a pixel interpolate its four corners (within a pixel the mapping is bilinear
// to far better than a hundredth of an output pixel). Each channel keeps its light between
// frames: only camera pixels that see output pixels that changed (the cursor, as a rule) are
// sampled again. Then the Gaussian blur, the Gaussian noise (from the scene's seed, new noise
// in every frame: values drawn from a table of normal samples made from the seed) and the
// ambient light; the result is clamped to 0..255 and rounded.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "align/camera.h"
#include "align/camera/scene.h"
#include "align/lens_distortion.h"
#include "view/box_output_source.h"
#include "view/channel_renderer.h"

namespace korvel2::align {

// Per camera pixel of each channel's footprint, the output positions of its corners.
struct ChannelFootprint;

class SimulatedCamera final : public Camera {
 public:
  // `box` must outlive the camera; it is read on every capture.
  SimulatedCamera(Scene scene, const view::BoxOutputSource& box);
  ~SimulatedCamera() override;

  GreyImage capture() override;
  int width() const override { return scene_.camera.width; }
  int height() const override { return scene_.camera.height; }

  // The light the projectors put on each camera pixel, before blur, noise and ambient light
  // (grey levels, not clamped): what capture() starts from.
  std::vector<float> projectedLight(const view::BoxOutput& output);

 private:
  struct ChannelView;

  const ChannelFootprint& footprintOf(ChannelView& view, int outputWidth, int outputHeight);
  // Brings the channel's own light up to date with `output`, then adds it to `light`.
  void updateChannelLight(ChannelView& view, const view::ChannelOutput& output);
  void addChannelLight(ChannelView& view, const view::ChannelOutput& output,
                       std::vector<float>& light);
  static float sampledLight(const ChannelFootprint& footprint, std::size_t upper, std::size_t lower,
                            std::size_t i, const std::uint8_t* grey);

  Scene scene_;
  const view::BoxOutputSource& box_;
  LensDistortion lens_;
  std::vector<std::unique_ptr<ChannelView>> views_;
  // Standard normal samples drawn once from the scene's seed, and the state of the generator
  // that picks from them, pixel after pixel and frame after frame.
  std::vector<float> normalSamples_;
  std::uint64_t noiseState_ = 0;
};

// The grey level of an output pixel, as the camera sees its colour (Rec. 601 weights).
std::uint8_t greyOf(view::Pixel pixel);

// A Gaussian blur of a width x height picture in place, edges extended; sigma 0 leaves it.
void gaussianBlur(std::vector<float>& picture, int width, int height, double sigma);

}  // namespace korvel2::align
