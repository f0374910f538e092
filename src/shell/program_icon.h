#pragma once

#include <QIcon>

namespace korvel2 {

// The program's icon: a projected frame bent by a warp grid, drawn in code at the sizes the
// window systems ask for, so no image file has to ship with the program.
QIcon programIcon();

}  // namespace korvel2
