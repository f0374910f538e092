#include "picture_slider.h"

#include <QAbstractSlider>
#include <QLabel>

#include "adjust/slider_values.h"

namespace korvel2 {

PictureSliderTable::PictureSliderTable(WindowContext& context, QObject& owner,
                                       std::vector<PictureSlider> rows)
    : m_context(context), m_rows(std::move(rows)) {
  // valueChanged fires for the user's moves and for the program's, but only when the position
  // really moves, which is exactly when a change handler runs. The rows never move in memory
  // after this, so the connections may keep their addresses.
  for (const PictureSlider& row : m_rows) {
    QObject::connect(row.slider, &QAbstractSlider::valueChanged, &owner,
                     [this, &row](int position) { change(row, position); });
  }
}

void PictureSliderTable::change(const PictureSlider& row, int position) const {
  std::int32_t& stored = m_context.currentPicture().*row.value;
  stored = row.store == SliderStore::EdgeWidth ? adjust::edgeWidthFromSlider(position) : position;
  row.valueText->setText(sliderValueText(row.text, stored));
  if (row.afterChange) {
    row.afterChange(position);
  }
}

void PictureSliderTable::showChannel() const {
  for (const PictureSlider& row : m_rows) {
    row.slider->setValue(m_context.currentPicture().*row.value);
    row.valueText->setText(sliderValueText(row.text, m_context.currentPicture().*row.value));
  }
}

}  // namespace korvel2
