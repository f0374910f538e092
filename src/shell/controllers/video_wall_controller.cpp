#include "controllers/video_wall_controller.h"

#include <QScrollBar>
#include <array>
#include <chrono>

#include "box_cursor.h"
#include "link/device_link.h"
#include "page_index.h"
#include "video_wall_page.h"

namespace korvel2 {

namespace {

using namespace std::chrono_literals;
using P = adjust::ChannelPicture;

// The overlap reset looks for the acknowledgement of its first command every 50 ms, of the
// others every 500 ms.
constexpr std::chrono::milliseconds kFirstOverlapPause = 50ms;
constexpr std::chrono::milliseconds kOverlapPause = 500ms;

}  // namespace

VideoWallController::VideoWallController(WindowContext& context, VideoWallPage& page,
                                         QObject* parent)
    : FeatureController(context, parent), m_page(page) {
  const Ui::VideoWallPage& wall = m_page.ui;
  constexpr SliderText step = SliderText::PlusOne;
  constexpr SliderText integer = SliderText::Integer;
  constexpr SliderStore position = SliderStore::Position;
  // What each scroll handler sends, for the current channel.
  link::DeviceLink& link = context.link;
  const auto zoom = [&link](int direction) {
    return [&link, direction](std::int32_t value) { link.SendZoomCoommamd(direction, value); };
  };
  const auto pan = [&link](int direction) {
    return [&link, direction](std::int32_t value) { link.SendPanCoommamd(direction, value); };
  };
  const auto overlap = [&link](int edge) {
    return [&link, edge](std::int32_t value) { link.SendOverLapCoommamd(edge, value); };
  };
  // In the order the channel update sets them: zoom before pan. A zoom change also resets the
  // pan of its direction.
  m_sliders = std::make_unique<PictureSliderTable>(
      context, *this,
      std::vector<PictureSlider>{
          {"SBHZoomChange", "SBHZoomScroll", wall.SBHZoom, wall.STHZoomVal, &P::HZoom, step,
           zoom(0), position,
           [this](int newZoom) { resetPan(&P::HPan, *m_page.ui.SBHPan, newZoom); }},
          {"SBVZoomChange", "SBVZoomScroll", wall.SBVZoom, wall.STVZoomVal, &P::VZoom, step,
           zoom(1), position,
           [this](int newZoom) { resetPan(&P::VPan, *m_page.ui.SBVPan, newZoom); }},
          {"SBHPanChange", "SBHPanScroll", wall.SBHPan, wall.STHPanVal, &P::HPan, step, pan(0)},
          {"SBVPanChange", "SBVPanScroll", wall.SBVPan, wall.STVPanVal, &P::VPan, step, pan(1)},
          {"SBOverLapLeftChange", "SBOverLapLeftScroll", wall.SBOverLapLeft, wall.STOverLapLeftVal,
           &P::OverLapLeft, integer, overlap(0)},
          {"SBOverLapRightChange", "SBOverLapRightScroll", wall.SBOverLapRight,
           wall.STOverLapRightVal, &P::OverLapRight, integer, overlap(1)},
          {"SBOverLapTopChange", "SBOverLapTopScroll", wall.SBOverLapTop, wall.STOverLapTopVal,
           &P::OverLapTop, integer, overlap(2)},
          {"SBOverLapBottomChange", "SBOverLapBottomScroll", wall.SBOverLapBottom,
           wall.STOverLapBottomVal, &P::OverLapBottom, integer, overlap(3)},
      });
  connect(wall.BtnOverLapReset, &QPushButton::clicked, this,
          &VideoWallController::BtnOverLapResetClick);
  // A pan step beyond the zoom means nothing to the box, and a bar that allowed one would later
  // show a channel's pan clamped to a smaller range. So the pan bars allow 0..zoom from the
  // start, not only after the first zoom change.
  wall.SBHPan->setMaximum(context.currentPicture().HZoom);
  wall.SBVPan->setMaximum(context.currentPicture().VZoom);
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

void VideoWallController::BtnOverLapResetClick() {
  constexpr std::array<PictureValue, 4> edges{&P::OverLapLeft, &P::OverLapRight, &P::OverLapTop,
                                              &P::OverLapBottom};
  for (PictureValue edge : edges) {
    m_sliders->setStored(edge, 0);
  }
  // Each command waits for the box's acknowledgement of the one before (the link sends one at
  // a time); the pauses give the box the time it needs between the edges.
  for (int edge = 0; edge < static_cast<int>(edges.size()); ++edge) {
    context().link.SendOverLapCoommamd(edge, 0);
    context().link.pause(edge == 0 ? kFirstOverlapPause : kOverlapPause);
  }
}

}  // namespace korvel2
