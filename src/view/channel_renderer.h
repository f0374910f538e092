// Renders what a channel outputs: for every output pixel the source position is the bilinear
// interpolation of the XTable/YTable lattice (one sample every 16 pixels, sixteenths of a
// pixel), exact in integer arithmetic; the source pixel is the nearest one (the position
// rounded, halves up), so identity tables reproduce the source pixel for pixel. Positions
// outside the source are black. The source is the box's test pattern when one is selected,
// otherwise the test card (or its grid), enlarged and panned by the video-wall zoom; the
// box's cursor is part of the source, so it follows its warped grid point. Then the blend,
// black level, colour and uniformity of tone_model.h.
//
// No overlay is drawn: the window draws its own (the warp preview's grid) on top.
#pragma once

#include <memory>
#include <vector>

#include "view/channel_output.h"
#include "view/picture.h"
#include "view/test_card.h"

namespace korvel2::view {

struct RenderOptions {
  SourcePicture source = SourcePicture::TestCard;
  // The picture is the channel's output scaled by this factor, in (0, 1]: each picture pixel
  // shows the output pixel under its centre. 1 renders every output pixel.
  double scale = 1.0;
  // False leaves out blend, black level, colour and uniformity: for a picture that is averaged
  // down first and toned afterwards with ChannelRenderer::tone (fewer pixels to tone).
  bool tone = true;
};

struct PictureSize {
  int width = 0;
  int height = 0;

  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// width * scale x height * scale, rounded, at least 1 x 1.
PictureSize scaledSize(int width, int height, double scale);

// Keeps the source picture and the per-frame work arrays between frames, so rendering the
// next frame allocates nothing new. One renderer per thread.
class ChannelRenderer {
 public:
  ChannelRenderer();
  ~ChannelRenderer();
  ChannelRenderer(ChannelRenderer&&) noexcept;
  ChannelRenderer& operator=(ChannelRenderer&&) noexcept;

  // Renders `output` into `picture` (resized to the scaled size, its storage reused).
  // A size outside isRenderableResolution or a scale outside (0, 1] is a programming error
  // (std::invalid_argument): BoxOutput only holds channels that can be rendered.
  void render(const ChannelOutput& output, Picture& picture, const RenderOptions& options = {});
  Picture render(const ChannelOutput& output, const RenderOptions& options = {});

  // Applies the blend, black level, colour and uniformity of `output` to `picture`, which
  // shows the whole channel at any size (each pixel toned as the output pixel under its
  // centre): for a picture rendered without tone and averaged down.
  void tone(const ChannelOutput& output, Picture& picture);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace korvel2::view
