#include "controllers/video_wall_controller.h"

#include <QScrollBar>

#include "box_cursor.h"
#include "link/device_link.h"
#include "page_index.h"
#include "video_wall_page.h"

namespace korvel2 {

VideoWallController::VideoWallController(WindowContext& context, VideoWallPage& page,
                                         QObject* parent)
    : FeatureController(context, parent), m_page(page) {
  using P = adjust::ChannelPicture;
  const Ui::VideoWallPage& wall = m_page.ui;
  constexpr SliderText step = SliderText::PlusOne;
  constexpr SliderText integer = SliderText::Integer;
  constexpr SliderStore position = SliderStore::Position;
  // In the order the channel update sets them: zoom before pan. A zoom change also resets the
  // pan of its direction.
  m_sliders = std::make_unique<PictureSliderTable>(
      context, *this,
      std::vector<PictureSlider>{
          {"SBHZoomChange", wall.SBHZoom, wall.STHZoomVal, &P::HZoom, step, position,
           [this](int zoom) { resetPan(&P::HPan, *m_page.ui.SBHPan, zoom); }},
          {"SBVZoomChange", wall.SBVZoom, wall.STVZoomVal, &P::VZoom, step, position,
           [this](int zoom) { resetPan(&P::VPan, *m_page.ui.SBVPan, zoom); }},
          {"SBHPanChange", wall.SBHPan, wall.STHPanVal, &P::HPan, step},
          {"SBVPanChange", wall.SBVPan, wall.STVPanVal, &P::VPan, step},
          {"SBOverLapLeftChange", wall.SBOverLapLeft, wall.STOverLapLeftVal, &P::OverLapLeft,
           integer},
          {"SBOverLapRightChange", wall.SBOverLapRight, wall.STOverLapRightVal, &P::OverLapRight,
           integer},
          {"SBOverLapTopChange", wall.SBOverLapTop, wall.STOverLapTopVal, &P::OverLapTop, integer},
          {"SBOverLapBottomChange", wall.SBOverLapBottom, wall.STOverLapBottomVal,
           &P::OverLapBottom, integer},
      });
}

void VideoWallController::showChannel() {
  m_sliders->showChannel();
}

void VideoWallController::pageShown(int page) {
  if (page == kVideoWallPage) {
    TabVideoWallShow();
  }
}

void VideoWallController::resetPan(std::int32_t adjust::ChannelPicture::*pan,
                                   QAbstractSlider& panSlider, int zoom) {
  context().currentPicture().*pan = 0;
  panSlider.setValue(0);  // its change handler stores 0 again and shows "1"
  panSlider.setMaximum(zoom);
}

void VideoWallController::TabVideoWallShow() {
  context().cursor.switchOffPatternAndCursor();
  context().link.SetEdgeBlendMarker(false);
}

}  // namespace korvel2
