// A dark palette for the whole program, for the desktops that offer none to Qt (`--dark-palette`):
// light text on dark grey, a blue highlight.
#pragma once

#include <QPalette>

namespace korvel2 {

QPalette darkPalette();

}  // namespace korvel2
