#include "warp_preview.h"

#include <QPainter>
#include <cmath>

#include "warp/grid_modes.h"
#include "warp/warp_model.h"

namespace korvel2 {

namespace {

// Half the side of a point's square, in frame pixels.
constexpr double kPointHalfSide = 8.0;
constexpr double kCursorHalfSide = 12.0;

// Positions far outside any frame (or not numbers at all) are left out of the picture.
constexpr double kFarOutside = 1.0e6;

bool isDrawable(double coordinate) {
  return std::isfinite(coordinate) && std::abs(coordinate) < kFarOutside;
}

bool isControlPoint(int mode, int column, int row) {
  return warp::isValidGridMode(mode) && warp::ModeColumnActive[mode][column] != 0 &&
         warp::ModeRowActive[mode][row] != 0;
}

}  // namespace

QRectF previewAreaOf(const QSizeF& size) {
  const double sx = size.width() / kPreviewImageSize.width();
  const double sy = size.height() / kPreviewImageSize.height();
  return {kPreviewArea.x() * sx, kPreviewArea.y() * sy, kPreviewArea.width() * sx,
          kPreviewArea.height() * sy};
}

WarpPreviewScene warpPreviewScene(const warp::WarpModel& model, int channel) {
  const warp::ChannelWarp& warp = model.channel(channel);
  return {model.FinalGrid, warp.GridMode, warp.GridCursor};
}

void paintWarpPreview(QPainter& painter, const QRectF& target, const WarpPreviewScene& scene) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.translate(target.topLeft());
  painter.scale(target.width() / kPreviewFrameWidth, target.height() / kPreviewFrameHeight);
  // A cosmetic pen: the outline stays one device pixel wide at any scale.
  QPen outline(Qt::blue, 0);
  painter.setPen(outline);
  for (int row = 0; row < warp::kGridLines; ++row) {
    for (int column = 0; column < warp::kGridLines; ++column) {
      const warp::GridPoint point = scene.grid[column][row];
      const double x = std::trunc(static_cast<double>(point.x));
      const double y = std::trunc(static_cast<double>(point.y));
      if (!isDrawable(x) || !isDrawable(y)) {
        continue;  // a grid the last build gave up on may hold values no picture can place
      }
      const bool selected = column == scene.cursor.column && row == scene.cursor.row;
      const double half = selected ? kCursorHalfSide : kPointHalfSide;
      painter.setBrush(isControlPoint(scene.gridMode, column, row) ? Qt::red : Qt::blue);
      painter.drawRect(QRectF(x - half, y - half, 2 * half, 2 * half));
    }
  }
  painter.restore();
}

}  // namespace korvel2
