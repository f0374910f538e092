#include "picture_slider.h"

#include <QLabel>
#include <stdexcept>

#include "adjust/slider_values.h"
#include "link/device_link.h"
#include "picture_scroll_bar.h"

namespace korvel2 {

PictureSliderTable::PictureSliderTable(WindowContext& context, QObject& owner,
                                       std::vector<PictureSlider> rows)
    : m_context(context), m_rows(std::move(rows)) {
  // valueChanged fires for the user's moves and for the program's, but only when the position
  // really moves, which is exactly when a change handler runs. scrollEnded fires only for the
  // user's gestures. The rows never move in memory after this, so the connections may keep
  // their addresses.
  for (const PictureSlider& row : m_rows) {
    QObject::connect(row.slider, &PictureScrollBar::valueChanged, &owner,
                     [this, &row](int position) { change(row, position); });
    QObject::connect(row.slider, &PictureScrollBar::scrollEnded, &owner,
                     [this, &row] { scrollEnded(row); });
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

void PictureSliderTable::scrollEnded(const PictureSlider& row) const {
  row.send(m_context.currentPicture().*row.value);
}

void PictureSliderTable::show(const PictureSlider& row) const {
  row.slider->setValue(m_context.currentPicture().*row.value);
  row.valueText->setText(sliderValueText(row.text, m_context.currentPicture().*row.value));
}

void PictureSliderTable::showChannel() const {
  for (const PictureSlider& row : m_rows) {
    show(row);
  }
}

const PictureSlider& PictureSliderTable::rowOf(PictureValue value) const {
  for (const PictureSlider& row : m_rows) {
    if (row.value == value) {
      return row;
    }
  }
  throw std::logic_error("no picture slider edits this value");
}

void PictureSliderTable::setStored(PictureValue value, std::int32_t stored) const {
  m_context.currentPicture().*value = stored;
  show(rowOf(value));
}

void PictureSliderTable::reset(std::initializer_list<ResetStep> steps, ResetShows shows) const {
  for (const ResetStep& step : steps) {
    const PictureSlider& row = rowOf(step.value);
    m_context.currentPicture().*row.value = step.resetTo;
    if (shows == ResetShows::EachStep) {
      show(row);
    }
    row.send(step.resetTo);
    if (step.pauseAfter > std::chrono::milliseconds::zero()) {
      m_context.link.pause(step.pauseAfter);
    }
  }
  if (shows == ResetShows::AtEnd) {
    for (const ResetStep& step : steps) {
      show(rowOf(step.value));
    }
  }
}

}  // namespace korvel2
