// Handlers of the uniformity page: the node editor's two track bars and the two switches.

#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include "link/device_link.h"
#include "main_form.h"
#include "uniformity_page.h"

namespace korvel2 {

void TMainForm::setUpUniformityControls() {
  const Ui::UniformityPage& page = m_uniformityPage->ui;
  connect(page.UniGainValue, &QSlider::valueChanged, this, &TMainForm::UniGainValueChange);
  connect(page.UniOffsetValue, &QSlider::valueChanged, this, &TMainForm::UniOffsetValueChange);
  connect(page.CBUniformityEnable, &QCheckBox::clicked, this, &TMainForm::CBUniformityEnableClick);
  connect(page.CBUniformityAutoUpdate, &QCheckBox::clicked, this,
          &TMainForm::CBUniformityAutoUpdateClick);
}

// The track bars only edit the node under the cursor: their handlers show the value and
// neither store nor send it.
void TMainForm::UniGainValueChange(int position) {
  m_uniformityPage->ui.STUnGainVal->setText(uniformityGainText(position));
}

void TMainForm::UniOffsetValueChange(int position) {
  m_uniformityPage->ui.STUnOffsetVal->setText(QString::number(position));
}

void TMainForm::CBUniformityEnableClick() {
  const bool on = m_uniformityPage->ui.CBUniformityEnable->isChecked();
  currentPicture().UniEnable = on ? 1 : 0;
  m_link->SetUniformityEnable(on);
}

void TMainForm::CBUniformityAutoUpdateClick() {
  currentPicture().UniAutoUpdate = m_uniformityPage->ui.CBUniformityAutoUpdate->isChecked() ? 1 : 0;
}

}  // namespace korvel2
