// Shrinking a rendered picture for the projector window. The renderer takes one output pixel per
// picture pixel (the one under its centre), so at a small scale it skips most of the output and
// the test card's 2-pixel grid lines come and go with the sampling: at a third of the size every
// other line is lost. The window therefore renders with more detail than it shows and averages
// down, so each shown pixel is the mean of the output pixels under it and every line stays
// visible, fainter the smaller the view.
#pragma once

#include "view/picture.h"
#include "view/view_layout.h"

namespace korvel2::view {

// How many output pixels the window renders per frame at most: one full 1920 x 1080 frame,
// shared by the channels shown.
inline constexpr double kDetailBudget = 1920.0 * 1080.0;

// The scale to render the placed channels of `layout` at before averaging them down to the
// layout's scale: as fine as the budget allows, never finer than the output (1), never coarser
// than the layout. `box` gives the channels' sizes.
double detailScale(const ViewLayout& layout, const BoxOutput& box);

// Averages `from` down into `to`, which keeps its size (at most that of `from`): each pixel of
// `to` becomes the mean, per colour and rounded, of the block of `from` pixels whose positions
// fall into it. Equal sizes copy.
void averageDown(const Picture& from, Picture& to);

}  // namespace korvel2::view
