#include "warp_adjust_page.h"

namespace korvel2 {

WarpAdjustPage::WarpAdjustPage(QWidget* parent) : QWidget(parent) {
  ui.setupUi(this);
  // The id of each grid-mode button is its grid mode, 0 (2x2) to 6 (17x17).
  const QList<QAbstractButton*> modeButtons = {ui.WP2x2Btn, ui.WP3x3Btn, ui.WP5x3Btn,  ui.WP5x5Btn,
                                               ui.WP9x5Btn, ui.WP9x9Btn, ui.WP17x17Btn};
  for (int mode = 0; mode < modeButtons.size(); ++mode) {
    ui.GridModeButtons->setId(modeButtons[mode], mode);
  }
}

}  // namespace korvel2
