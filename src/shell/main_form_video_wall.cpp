// Handlers of the video-wall page: zoom, pan and overlap.

#include <QScrollBar>

#include "main_form.h"
#include "video_wall_page.h"

namespace korvel2 {

namespace {

// Rows of the zoom sliders in the video-wall bindings.
constexpr std::size_t kHZoomRow = 0;
constexpr std::size_t kVZoomRow = 1;

}  // namespace

void TMainForm::setUpVideoWallControls() {
  using P = adjust::ChannelPicture;
  const Ui::VideoWallPage& wall = m_videoWallPage->ui;
  constexpr SliderText step = SliderText::PlusOne;
  constexpr SliderText integer = SliderText::Integer;
  // In the order the channel update sets them: zoom before pan.
  m_videoWallSliders = {
      {wall.SBHZoom, wall.STHZoomVal, &P::HZoom, step},
      {wall.SBVZoom, wall.STVZoomVal, &P::VZoom, step},
      {wall.SBHPan, wall.STHPanVal, &P::HPan, step},
      {wall.SBVPan, wall.STVPanVal, &P::VPan, step},
      {wall.SBOverLapLeft, wall.STOverLapLeftVal, &P::OverLapLeft, integer},
      {wall.SBOverLapRight, wall.STOverLapRightVal, &P::OverLapRight, integer},
      {wall.SBOverLapTop, wall.STOverLapTopVal, &P::OverLapTop, integer},
      {wall.SBOverLapBottom, wall.STOverLapBottomVal, &P::OverLapBottom, integer},
  };
  // A zoom change also resets the pan of its direction; the other sliders only store and show.
  connect(wall.SBHZoom, &QScrollBar::valueChanged, this, &TMainForm::SBHZoomChange);
  connect(wall.SBVZoom, &QScrollBar::valueChanged, this, &TMainForm::SBVZoomChange);
  for (std::size_t row = kVZoomRow + 1; row < m_videoWallSliders.size(); ++row) {
    connectPictureSlider(m_videoWallSliders[row]);
  }
}

void TMainForm::SBHZoomChange(int position) {
  pictureSliderChange(m_videoWallSliders.at(kHZoomRow), position);
  resetPan(&adjust::ChannelPicture::HPan, *m_videoWallPage->ui.SBHPan, position);
}

void TMainForm::SBVZoomChange(int position) {
  pictureSliderChange(m_videoWallSliders.at(kVZoomRow), position);
  resetPan(&adjust::ChannelPicture::VPan, *m_videoWallPage->ui.SBVPan, position);
}

void TMainForm::resetPan(std::int32_t adjust::ChannelPicture::*pan, QAbstractSlider& panSlider,
                         int zoom) {
  currentPicture().*pan = 0;
  panSlider.setValue(0);  // its change handler stores 0 again and shows "1"
  panSlider.setMaximum(zoom);
}

}  // namespace korvel2
