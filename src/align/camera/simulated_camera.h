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
// to far better than a hundredth of an output pixel). Then the Gaussian blur, the Gaussian
// noise (from the scene's seed, new noise in every frame) and the ambient light; the result is
// clamped to 0..255 and rounded.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <random>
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
  void addChannelLight(ChannelView& view, const view::ChannelOutput& output,
                       std::vector<float>& light);

  Scene scene_;
  const view::BoxOutputSource& box_;
  LensDistortion lens_;
  std::vector<std::unique_ptr<ChannelView>> views_;
  std::mt19937_64 noise_;
};

// The grey level of an output pixel, as the camera sees its colour (Rec. 601 weights).
std::uint8_t greyOf(view::Pixel pixel);

// A Gaussian blur of a width x height picture in place, edges extended; sigma 0 leaves it.
void gaussianBlur(std::vector<float>& picture, int width, int height, double sigma);

}  // namespace korvel2::align
