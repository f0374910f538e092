// Where the parts of a slider or scroll bar (an arrow, the trough, the thumb) are now, for
// pointing the mouse at them.
#pragma once

#include <QAbstractSlider>
#include <QPoint>
#include <QRect>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

namespace korvel2::testing {

inline QRect partOf(const QAbstractSlider& slider, QStyle::SubControl part) {
  QStyleOptionSlider option;
  option.initFrom(&slider);
  option.orientation = slider.orientation();
  option.minimum = slider.minimum();
  option.maximum = slider.maximum();
  option.sliderPosition = slider.sliderPosition();
  option.sliderValue = slider.value();
  option.singleStep = slider.singleStep();
  option.pageStep = slider.pageStep();
  option.subControls = QStyle::SC_All;
  if (qobject_cast<const QScrollBar*>(&slider) != nullptr) {
    option.upsideDown = slider.invertedAppearance();
    return slider.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &slider);
  }
  // A track bar draws its values the other way round unless inverted, as QSlider does.
  const auto& track = static_cast<const QSlider&>(slider);
  option.upsideDown = slider.orientation() == Qt::Horizontal
                          ? slider.invertedAppearance() != (option.direction == Qt::RightToLeft)
                          : !slider.invertedAppearance();
  option.tickPosition = track.tickPosition();
  option.tickInterval = track.tickInterval();
  return slider.style()->subControlRect(QStyle::CC_Slider, &option, part, &slider);
}

inline QPoint centreOf(const QScrollBar& bar, QStyle::SubControl part) {
  return partOf(bar, part).center();
}

}  // namespace korvel2::testing
