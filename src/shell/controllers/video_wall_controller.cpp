#include "controllers/video_wall_controller.h"

#include "box_cursor.h"
#include "link/device_link.h"
#include "page_index.h"
#include "video_wall_page.h"

namespace korvel2 {

namespace {

using P = adjust::ChannelPicture;

}  // namespace

VideoWallController::VideoWallController(WindowContext& context, VideoWallPage& page,
                                         QObject* parent)
    : FeatureController(context, parent), m_page(page) {
  const Ui::VideoWallPage& wall = m_page.ui;
  constexpr SliderText step = SliderText::PlusOne;
  constexpr SliderText integer = SliderText::Integer;
  // In the order the channel update sets them: zoom before pan. A pan bar reaches as far as its
  // zoom allows, and a zoom change resets the pan of its direction (the table knows which).
  m_sliders = std::make_unique<PictureSliderTable>(
      context, *this,
      std::vector<PictureSlider>{
          {"SBHZoomChange", "SBHZoomScroll", wall.SBHZoom, wall.STHZoomVal, &P::HZoom, step},
          {"SBVZoomChange", "SBVZoomScroll", wall.SBVZoom, wall.STVZoomVal, &P::VZoom, step},
          {"SBHPanChange", "SBHPanScroll", wall.SBHPan, wall.STHPanVal, &P::HPan, step},
          {"SBVPanChange", "SBVPanScroll", wall.SBVPan, wall.STVPanVal, &P::VPan, step},
          {"SBOverLapLeftChange", "SBOverLapLeftScroll", wall.SBOverLapLeft, wall.STOverLapLeftVal,
           &P::OverLapLeft, integer},
          {"SBOverLapRightChange", "SBOverLapRightScroll", wall.SBOverLapRight,
           wall.STOverLapRightVal, &P::OverLapRight, integer},
          {"SBOverLapTopChange", "SBOverLapTopScroll", wall.SBOverLapTop, wall.STOverLapTopVal,
           &P::OverLapTop, integer},
          {"SBOverLapBottomChange", "SBOverLapBottomScroll", wall.SBOverLapBottom,
           wall.STOverLapBottomVal, &P::OverLapBottom, integer},
      });
  connect(wall.BtnOverLapReset, &QPushButton::clicked, this,
          &VideoWallController::BtnOverLapResetClick);
}

void VideoWallController::showChannel() {
  m_sliders->showChannel();
}

void VideoWallController::pageShown(int page) {
  if (page == kVideoWallPage) {
    TabVideoWallShow();
  }
}

void VideoWallController::TabVideoWallShow() {
  context().cursor.switchOffPatternAndCursor();
  context().link.SetEdgeBlendMarker(false);
}

void VideoWallController::BtnOverLapResetClick() {
  // Each command waits for the box's acknowledgement of the one before (the link sends one at
  // a time); the table's gaps give the box the time it needs between the edges.
  m_sliders->reset(adjust::ResetGroup::Overlap, ResetShows::First);
}

}  // namespace korvel2
