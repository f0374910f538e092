/*
 * Turns stored integers into display text: slider values by their SliderText kind, uniformity
 * gains through the adjust module's factor, and resolutions as width x height.
 */
#include "value_texts.h"

#include <QLocale>

#include "adjust/slider_values.h"

namespace korvel2 {

QString sliderValueText(SliderText kind, int value) {
  switch (kind) {
    case SliderText::Tenths:
      return QLocale().toString(value / 10.0, 'f', QLocale::FloatingPointShortest);
    case SliderText::PlusOne:
      return QString::number(value + 1);
    case SliderText::Integer:
      break;
  }
  // Integer, and any value outside the enum, fall through to plain decimal.
  return QString::number(value);
}

QString uniformityGainText(int gain) {
  return QLocale().toString(adjust::uniformityGainFactor(gain), 'f', 6);
}

QString resolutionText(int width, int height) {
  return QStringLiteral("%1x%2").arg(width).arg(height);
}

}  // namespace korvel2
