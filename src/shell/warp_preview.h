// The warp preview: the current channel's final grid as points, the control points of its grid
// mode red and the others blue, the selected point drawn larger. The drawing paints on any
// QPainter into any rectangle, so the window's preview image, the preview window and an overlay
// on a picture of the projector output all draw the same thing.
#pragma once

#include <QRectF>
#include <QSize>

#include "warp/warp_geometry.h"

class QPainter;

namespace korvel2::warp {
class WarpModel;
}

namespace korvel2 {

// What the preview shows of one channel.
struct WarpPreviewScene {
  warp::PointGrid grid{};  // FinalGrid, in output pixels
  int gridMode = 0;
  warp::CursorPosition cursor{};
};

// The scene of `channel`: the model's FinalGrid (what the last table build of the current
// channel produced, or the channel's grid copied in after a switch or a load), the channel's
// mode and selected point.
WarpPreviewScene warpPreviewScene(const warp::WarpModel& model, int channel);

// The frame the preview draws in: a 1920 x 1080 output, whatever the channel's resolution, so
// the picture keeps one scale.
inline constexpr double kPreviewFrameWidth = 1920.0;
inline constexpr double kPreviewFrameHeight = 1080.0;

// The window's preview image Image1 is 641 x 369 pixels; the frame takes the 600 x 350 pixel
// area at (8, 8) of it.
inline constexpr QSize kPreviewImageSize{641, 369};
inline const QRectF kPreviewArea{8.0, 8.0, 600.0, 350.0};

// The preview area of a surface of `size`: the image's layout stretched to that size.
QRectF previewAreaOf(const QSizeF& size);

// Draws the 17 x 17 points of `scene` with `target` standing for the preview frame: each point
// at its position truncated to whole pixels, a square of 16 frame pixels (24 for the selected
// point) filled red at a control point of the mode and blue elsewhere, outlined blue. Draws
// nothing else; the background is the caller's.
void paintWarpPreview(QPainter& painter, const QRectF& target, const WarpPreviewScene& scene);

}  // namespace korvel2
