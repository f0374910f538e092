// Plumbing shared by the handlers of the page controls: picture sliders that store into the
// current channel and show what they stored, and check boxes set as a click would set them.

#include <QAbstractSlider>
#include <QCheckBox>
#include <QLabel>

#include "adjust/slider_values.h"
#include "main_form.h"

namespace korvel2 {

void TMainForm::connectPictureSlider(const PictureSlider& binding) {
  // valueChanged fires for the user's moves and for the program's, but only when the position
  // really moves, which is exactly when a change handler runs.
  connect(binding.slider, &QAbstractSlider::valueChanged, this,
          [this, binding](int position) { pictureSliderChange(binding, position); });
}

void TMainForm::pictureSliderChange(const PictureSlider& binding, int position) {
  std::int32_t& stored = currentPicture().*binding.value;
  stored = binding.edgeWidth ? adjust::edgeWidthFromSlider(position) : position;
  binding.valueText->setText(sliderValueText(binding.text, stored));
}

void TMainForm::setCheckBox(QCheckBox& box, bool checked, void (TMainForm::*clickHandler)()) {
  // Qt reports only the user's clicks (clicked); a change made here runs the handler itself.
  if (box.isChecked() == checked) {
    return;
  }
  box.setChecked(checked);
  (this->*clickHandler)();
}

}  // namespace korvel2
