// Opens a secondary window (the warp preview, the projector view, the log) beside the main
// window on its screen, so the user sees both without moving either (the arithmetic is in
// window_placement.h).
#pragma once

#include <QString>

#include "window_placement.h"

class QWidget;

namespace korvel2 {

// Sizes `window` and moves it beside `mainWindow`, clear of the main window's other open
// windows; moves the main window when it must make room. `request` gives client sizes (the
// window system's frame, taken as the main window has it, is added here). Does nothing while
// the main window has no screen.
void placeBesideMainWindow(QWidget& mainWindow, QWidget& window, PlacementRequest request);

// Whether the window named `objectName` is open beside `mainWindow`.
bool isOpenBesideMainWindow(const QWidget& mainWindow, const QString& objectName);

// The warp preview and the projector view are used together: the smallest client sizes they take
// beside the main window, so the one opened first can leave the other room.
inline constexpr QSize kSmallestPreviewBeside{385, 221};
inline constexpr QSize kSmallestProjectorViewBeside{320, 220};

}  // namespace korvel2
