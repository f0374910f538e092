#include "picture_slider.h"

#include <QLabel>
#include <QSignalBlocker>
#include <stdexcept>

#include "link/device_link.h"
#include "picture_scroll_bar.h"

namespace korvel2 {

namespace {

adjust::PictureParameter parameterOf(PictureValue value) {
  if (const auto row = adjust::pictureParameter(value)) {
    return *row;
  }
  throw std::logic_error("a picture slider edits a value that is not a picture parameter");
}

// A blend width's bar has one notch below its smallest width, meaning "no blend"; every other
// bar runs over its parameter's range.
int lowestNotch(const adjust::PictureParameter& parameter) {
  return parameter.smallestOn > parameter.minimum ? parameter.smallestOn - 1 : parameter.minimum;
}

// What a slider position stores: a position below the smallest width is "no blend".
std::int32_t storedAt(const adjust::PictureParameter& parameter, int position) {
  return position < parameter.smallestOn ? parameter.minimum : position;
}

}  // namespace

PictureSlider::PictureSlider(const char* changeHandler, const char* scrollHandler,
                             PictureScrollBar* slider, QLabel* valueText, PictureValue value,
                             SliderText text)
    : changeHandler(changeHandler),
      scrollHandler(scrollHandler),
      slider(slider),
      valueText(valueText),
      text(text),
      parameter(parameterOf(value)) {}

PictureSliderTable::PictureSliderTable(WindowContext& context, QObject& owner,
                                       std::vector<PictureSlider> rows)
    : m_context(context), m_rows(std::move(rows)) {
  // valueChanged fires for the user's moves and for the program's, but only when the position
  // really moves, which is exactly when a change handler runs. scrollEnded fires only for the
  // user's gestures. The rows never move in memory after this, so the connections may keep
  // their addresses.
  for (const PictureSlider& row : m_rows) {
    fitRange(row);
    QObject::connect(row.slider, &PictureScrollBar::valueChanged, &owner,
                     [this, &row](int position) { change(row, position); });
    QObject::connect(row.slider, &PictureScrollBar::scrollEnded, &owner,
                     [this, &row] { scrollEnded(row); });
  }
}

const PictureSlider* PictureSliderTable::panLimitedBy(const PictureSlider& zoom) const {
  for (const PictureSlider& row : m_rows) {
    if (adjust::zoomLimitingPan(row.parameter.field) == zoom.parameter.field) {
      return &row;
    }
  }
  return nullptr;
}

void PictureSliderTable::change(const PictureSlider& row, int position) const {
  adjust::ChannelPicture& picture = m_context.currentPicture();
  std::int32_t& stored = picture.*row.parameter.field;
  const std::int32_t before = stored;
  stored = storedAt(row.parameter, position);
  row.valueText->setText(sliderValueText(row.text, stored));
  // Only a zoom that really changes moves its pan: showing a channel moves the zoom bar to the
  // zoom the channel already holds, and the channel's pan stays as it is.
  if (stored == before) {
    return;
  }
  if (const PictureSlider* pan = panLimitedBy(row)) {
    picture.*pan->parameter.field = 0;
    pan->slider->setValue(0);  // its change handler stores 0 again and shows it
    pan->slider->setMaximum(stored);
  }
}

void PictureSliderTable::scrollEnded(const PictureSlider& row) const {
  m_context.link.SendPictureParameter(m_context.CurrentChannel(), row.parameter,
                                      m_context.currentPicture().*row.parameter.field);
}

void PictureSliderTable::fitRange(const PictureSlider& row) const {
  int maximum = row.parameter.maximum;
  if (const auto zoom = adjust::zoomLimitingPan(row.parameter.field)) {
    maximum = m_context.currentPicture().**zoom;
  }
  // A range that no longer holds the position would clamp it, and the change handler would
  // store the clamped value into the channel; the caller shows the channel's value next.
  const QSignalBlocker quiet(row.slider);
  row.slider->setRange(lowestNotch(row.parameter), maximum);
}

void PictureSliderTable::show(const PictureSlider& row) const {
  const std::int32_t& stored = m_context.currentPicture().*row.parameter.field;
  row.slider->setValue(stored);
  row.valueText->setText(sliderValueText(row.text, stored));
}

void PictureSliderTable::showChannel() const {
  for (const PictureSlider& row : m_rows) {
    fitRange(row);
    show(row);
  }
}

const PictureSlider& PictureSliderTable::rowOf(PictureValue value) const {
  for (const PictureSlider& row : m_rows) {
    if (row.parameter.field == value) {
      return row;
    }
  }
  throw std::logic_error("no picture slider edits this value");
}

void PictureSliderTable::reset(adjust::ResetGroup group, ResetShows shows) const {
  const auto steps = adjust::resetGroupRows(group);
  for (const adjust::PictureParameter& step : steps) {
    m_context.currentPicture().*step.field = step.defaultValue;
    if (shows == ResetShows::First) {
      show(rowOf(step.field));
    }
  }
  for (const adjust::PictureParameter& step : steps) {
    if (shows == ResetShows::EachStep) {
      show(rowOf(step.field));
    }
    m_context.link.SendPictureParameter(m_context.CurrentChannel(), step, step.defaultValue);
    if (step.resetGap > std::chrono::milliseconds::zero()) {
      m_context.link.pause(step.resetGap);
    }
  }
  if (shows == ResetShows::AtEnd) {
    for (const adjust::PictureParameter& step : steps) {
      show(rowOf(step.field));
    }
  }
}

}  // namespace korvel2
