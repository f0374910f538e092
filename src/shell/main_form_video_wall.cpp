// Handlers of the video-wall page: zoom, pan and overlap.

#include <QScrollBar>

#include "box_cursor.h"
#include "link/device_link.h"
#include "main_form.h"
#include "video_wall_page.h"

namespace korvel2 {

void TMainForm::setUpVideoWallControls() {
  using P = adjust::ChannelPicture;
  const Ui::VideoWallPage& wall = m_videoWallPage->ui;
  constexpr SliderText step = SliderText::PlusOne;
  constexpr SliderText integer = SliderText::Integer;
  constexpr SliderStore position = SliderStore::Position;
  // In the order the channel update sets them: zoom before pan. A zoom change also resets the
  // pan of its direction.
  m_videoWallSliders = std::make_unique<PictureSliderTable>(
      *m_context, *this,
      std::vector<PictureSlider>{
          {"SBHZoomChange", wall.SBHZoom, wall.STHZoomVal, &P::HZoom, step, position,
           [this](int zoom) { resetPan(&P::HPan, *m_videoWallPage->ui.SBHPan, zoom); }},
          {"SBVZoomChange", wall.SBVZoom, wall.STVZoomVal, &P::VZoom, step, position,
           [this](int zoom) { resetPan(&P::VPan, *m_videoWallPage->ui.SBVPan, zoom); }},
          {"SBHPanChange", wall.SBHPan, wall.STHPanVal, &P::HPan, step, position},
          {"SBVPanChange", wall.SBVPan, wall.STVPanVal, &P::VPan, step, position},
          {"SBOverLapLeftChange", wall.SBOverLapLeft, wall.STOverLapLeftVal, &P::OverLapLeft,
           integer, position},
          {"SBOverLapRightChange", wall.SBOverLapRight, wall.STOverLapRightVal, &P::OverLapRight,
           integer, position},
          {"SBOverLapTopChange", wall.SBOverLapTop, wall.STOverLapTopVal, &P::OverLapTop, integer,
           position},
          {"SBOverLapBottomChange", wall.SBOverLapBottom, wall.STOverLapBottomVal,
           &P::OverLapBottom, integer, position},
      });
}

void TMainForm::resetPan(std::int32_t adjust::ChannelPicture::*pan, QAbstractSlider& panSlider,
                         int zoom) {
  m_context->currentPicture().*pan = 0;
  panSlider.setValue(0);  // its change handler stores 0 again and shows "1"
  panSlider.setMaximum(zoom);
}

void TMainForm::TabVideoWallShow() {
  m_cursor->switchOffPatternAndCursor();
  m_link->SetEdgeBlendMarker(false);
}

}  // namespace korvel2
