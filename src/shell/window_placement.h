// Where a secondary window (the warp preview, the projector view, the log) opens: beside the
// main window on its screen, clear of it and of the other secondary windows already open, so
// the user sees every control of the main window and each window whole. Plain arithmetic on
// frame rectangles, apart from the widgets that are moved, so it can be tested screen by screen.
#pragma once

#include <QRect>
#include <QSize>
#include <array>
#include <vector>

namespace korvel2 {

// What a window asks for. Sizes are outer sizes: the frame the window system adds is included.
struct PlacementRequest {
  QSize wanted;   // the size it would like
  QSize minimum;  // the smallest size still worth showing beside the main window
  // A picture shrinks by one factor in both directions; otherwise each side shrinks on its own.
  bool keepAspect = false;
  // The sides of the main window in the order the window prefers them: the first side that
  // takes it whole or nearly (at least three quarters of its area) wins; when none does, the
  // side that shows it largest.
  std::array<Qt::Edge, 4> sides{Qt::RightEdge, Qt::LeftEdge, Qt::BottomEdge, Qt::TopEdge};
  // The smallest size of a window that is likely to open beside the main window next (the
  // other picture window); empty when none is. Places that still leave it room beside the main
  // window come first, even when the main window must move for them: then the next window finds
  // room without moving the main window a second time.
  QSize roomLeftFor;
};

struct Placement {
  QRect main;    // the main window's frame: where it was, or moved to make room
  QRect window;  // the new window's frame
  bool beside = true;  // false: no room anywhere, the window lies over the screen's corner
};

// Places a window beside `mainFrame` within `freeArea` (the screen less its task bars), clear of
// the main window and of `others` (the frames of the secondary windows already open). When no
// side has room for at least the minimum (and for `roomLeftFor` beside it), the main window
// moves to a corner of the free area that gives the window room (the others stay where they are
// and the main window never lands on them); only when no corner helps does the window go over
// the screen's bottom right corner.
Placement placeBesideMain(const QRect& freeArea, const QRect& mainFrame,
                          const std::vector<QRect>& others, const PlacementRequest& request);

}  // namespace korvel2
