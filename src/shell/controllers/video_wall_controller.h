// The video-wall page: horizontal and vertical zoom and pan, and the overlap of each edge.
#pragma once

#include <memory>

#include "feature_controller.h"
#include "picture_slider.h"

namespace korvel2 {

class VideoWallPage;

class VideoWallController : public FeatureController {
  Q_OBJECT

 public:
  VideoWallController(WindowContext& context, VideoWallPage& page, QObject* parent);

  void showChannel() override;
  void pageShown(int page) override;

  // Showing the page: no pattern, no cursor, no blend-zone marker.
  void TabVideoWallShow();
  // The four overlaps of the current channel back to 0, on the sliders and then on the box, one
  // edge at a time: each command waits for the box's acknowledgement before the next goes out.
  void BtnOverLapResetClick();

 private:
  VideoWallPage& m_page;
  std::unique_ptr<PictureSliderTable> m_sliders;
};

}  // namespace korvel2
