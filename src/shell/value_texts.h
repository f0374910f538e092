// How the window shows the numbers of its sliders and the box's resolutions.
#pragma once

#include <QString>

namespace korvel2 {

// How a picture slider's value text shows the value it stores.
enum class SliderText {
  Integer,  // the value in decimal: "50", "-300"
  Tenths,   // the value / 10 in the shortest form with the user's decimal separator: "2.2", "3"
  PlusOne,  // the value + 1, for the zero-based zoom and pan steps: "1" .. "15"
};

QString sliderValueText(SliderText kind, int value);

// A uniformity node gain as its factor (gain + 1) / 8192 with six decimals: "1.000000".
QString uniformityGainText(int gain);

// A resolution as the box reports it: "1920x1080".
QString resolutionText(int width, int height);

}  // namespace korvel2
