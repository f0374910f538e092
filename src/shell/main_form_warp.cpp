// Handlers of the warp page's controls.

#include <QLabel>
#include <QSlider>

#include "main_form.h"
#include "warp/warp_model.h"
#include "warp_adjust_page.h"

namespace korvel2 {

void TMainForm::setUpWarpControls() {
  connect(m_warpAdjustPage->ui.TBAdjustStep, &QSlider::valueChanged, this,
          &TMainForm::TBAdjustStepChange);
}

// Keeps the new step and shows it; no call here sends it to the box.
void TMainForm::TBAdjustStepChange(int position) {
  // The step is kept per channel, so it goes to the channel shown now and the others keep theirs.
  m_warp->channel(CurrentChannel()).AdjustStep = position;
  m_warpAdjustPage->ui.STAdjustValue->setText(QString::number(position));
}

}  // namespace korvel2
