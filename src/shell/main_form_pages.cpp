// What showing a page of PCMain does on the box: the test pattern, the cursor and the
// blend-zone marker follow the page. The pattern shows on the warp page only, the marker on
// the two edge-blend pages only.

#include <QComboBox>
#include <QTabWidget>

#include "link/device_link.h"
#include "link/register_lists.h"
#include "main_form.h"
#include "ui_main_form.h"
#include "warp/warp_model.h"
#include "warp_adjust_page.h"

namespace korvel2 {

void TMainForm::setUpPageShowHandlers() {
  connect(m_ui->PCMain, &QTabWidget::currentChanged, this, &TMainForm::pageShown);
}

void TMainForm::pageShown(int index) {
  switch (index) {
    case kWarpAdjustPage:
      TabWarpAdjustShow();
      break;
    case kVideoWallPage:
      TabVideoWallShow();
      break;
    case kEdgeBlend1Page:
      TabEdgeBlend1Show();
      break;
    case kEdgeBlend2Page:
      TabEdgeBlend2Show();
      break;
    case kUniformityPage:
      TabUniformityShow();
      break;
    default:
      break;  // the register page does nothing on the box
  }
}

int TMainForm::visibleIndexOfCurrentPage() const {
  const QTabWidget& pages = *m_ui->PCMain;
  int visible = 0;
  for (int index = 0; index < pages.currentIndex(); ++index) {
    if (pages.isTabVisible(index)) {
      ++visible;
    }
  }
  return visible;
}

void TMainForm::EnablePattern(int patternIndex) {
  m_link->EnablePattern(link::kPatternCode.at(static_cast<std::size_t>(patternIndex)));
}

void TMainForm::TabWarpAdjustShow() {
  const warp::ChannelWarp& warp = m_warp->channel(CurrentChannel());
  EnablePattern(warp.PatternIndex);
  SetCursorColor(1);
  DrawCursor();
  ShowCursor(warp.CursorShown != 0);
  m_link->SetEdgeBlendMarker(false);
}

void TMainForm::switchOffPatternAndCursor() {
  {
    // The list shows the channel's pattern again; that is no choice of the user.
    const QSignalBlocker quiet(m_warpAdjustPage->ui.CBPatternSel);
    m_warpAdjustPage->ui.CBPatternSel->setCurrentIndex(
        m_warp->channel(CurrentChannel()).PatternIndex);
  }
  EnablePattern(0);
  ShowCursor(false);
}

void TMainForm::TabVideoWallShow() {
  switchOffPatternAndCursor();
  m_link->SetEdgeBlendMarker(false);
}

void TMainForm::TabEdgeBlend1Show() {
  switchOffPatternAndCursor();
  m_link->SetEdgeBlendMarker(true);
}

void TMainForm::TabEdgeBlend2Show() {
  switchOffPatternAndCursor();
  m_link->SetEdgeBlendMarker(true);
}

void TMainForm::TabUniformityShow() {
  m_warp->channel(CurrentChannel()).PatternIndex = 0;
  {
    const QSignalBlocker quiet(m_warpAdjustPage->ui.CBPatternSel);
    m_warpAdjustPage->ui.CBPatternSel->setCurrentIndex(0);
  }
  EnablePattern(0);
  SetCursorColor(1);
  DrawUniformityCursor();
  ShowCursor(true);
  m_link->SetEdgeBlendMarker(false);
}

}  // namespace korvel2
