/*
 * Supplies the projector view's help text as one string literal, so the returned view stays valid
 * for the whole run.
 */
#include "view/view_help.h"

namespace korvel2::view {

std::string_view viewHelpText() {
  // The models described here restate the tone model's formulas (blend curve, quarter-scale black
  // lift, gain 50 as unity, (g + 1) / 8192 uniformity) and the zoom mapping in warp_input.cpp, and
  // the cursor size matches kCursorSize, so a change to any of them needs the matching change in
  // this text.
  return "The projector view shows what each channel of the box outputs, computed from the "
         "tables and settings the box received (with the virtual box, from its own state).\n"
         "\n"
         "Exact: the warp. Every output pixel takes the source pixel nearest to the position "
         "interpolated bilinearly from the position tables the channel last applied (identity "
         "until then). Positions outside the source are black. The source is the alignment "
         "test card (grid lines every 1/16 of the frame on the warp grid's default lines, "
         "circles, a coloured mark in each corner, the channel number), or the box's test "
         "pattern when one is selected. The box's cursor is a 16 x 16 square outline drawn into "
         "the source, so it follows its grid point through the warp.\n"
         "\n"
         "Models (the box's own arithmetic is not known from what it is sent):\n"
         "- Video wall zoom and pan: zoom step n shows 1/(n + 1) of the source across the "
         "channel, pan p the p-th part. Overlaps are not drawn.\n"
         "- Edge blend: each blend zone starts 'shift' pixels in from its edge (the strip "
         "outside it is dark) and ramps over its width with the classic blend curve: centre "
         "value Gain / 100, exponent Offset, then raised to 1 / Transition gamma. Corner values "
         "and the blend marker are not drawn.\n"
         "- Black level: offset 100 lifts black by a quarter of full scale; the transition "
         "offsets apply inside the blend zones, the non-transition ones elsewhere.\n"
         "- Colour: gain 50 is unity (100 doubles), offset 50 is neutral, one level per step.\n"
         "- Uniformity (while enabled): node gain (g + 1) / 8192 and offset in quarter levels, "
         "interpolated bilinearly between the nodes 64 pixels apart.\n";
}

}  // namespace korvel2::view
