#include "controllers/warp_controller.h"

#include <QLabel>
#include <QSlider>

#include "box_cursor.h"
#include "link/device_link.h"
#include "page_index.h"
#include "warp/warp_model.h"
#include "warp_adjust_page.h"

namespace korvel2 {

WarpController::WarpController(WindowContext& context, WarpAdjustPage& page, QObject* parent)
    : FeatureController(context, parent), m_page(page) {
  connect(m_page.ui.TBAdjustStep, &QSlider::valueChanged, this,
          &WarpController::TBAdjustStepChange);
}

void WarpController::initChannel(int channel) {
  warp::ChannelWarp& warp = context().warp.channel(channel);
  warp.AdjustStep = 8;
  warp.CursorShown = 1;
}

void WarpController::showChannel() {
  const warp::ChannelWarp& warp = context().currentWarp();
  m_page.ui.TBAdjustStep->setValue(warp.AdjustStep);
  context().cursor.showPatternIndex();
  if (QAbstractButton* mode = m_page.ui.GridModeButtons->button(warp.GridMode)) {
    mode->setChecked(true);
  }
}

void WarpController::pageShown(int page) {
  if (page == kWarpAdjustPage) {
    TabWarpAdjustShow();
  }
}

void WarpController::TBAdjustStepChange(int position) {
  context().currentWarp().AdjustStep = position;
  m_page.ui.STAdjustValue->setText(QString::number(position));
}

void WarpController::TabWarpAdjustShow() {
  const warp::ChannelWarp& warp = context().currentWarp();
  BoxCursor& cursor = context().cursor;
  cursor.EnablePattern(warp.PatternIndex);
  cursor.SetCursorColor(1);
  cursor.DrawCursor();
  cursor.ShowCursor(warp.CursorShown != 0);
  context().link.SetEdgeBlendMarker(false);
}

}  // namespace korvel2
