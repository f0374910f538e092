/*
 * Turns a grid point's default column and row positions into the centre of the square cursor
 * marker placed there, one axis at a time, using the warp layer's own marker placement.
 */
#include "align/cursor_reference.h"

#include "warp/cursor_marker.h"

namespace korvel2::align {

namespace {

double markerCentre(std::int32_t linePosition, std::int32_t frameSize) {
  const std::int32_t first = warp::cursorMarkerCoordinate(linePosition, frameSize);
  // The marker covers kCursorMarkerSize pixel indices starting at `first`, so its centre lies
  // halfway between the first and last index; a marker 5 pixels wide starting at 10 centres at 12.
  return first + (warp::kCursorMarkerSize - 1) / 2.0;
}

}  // namespace

Eigen::Vector2d cursorReferencePoint(const ChannelGeometry& channel, warp::CursorPosition point) {
  return {markerCentre(channel.columnX[static_cast<std::size_t>(point.column)], channel.width),
          markerCentre(channel.rowY[static_cast<std::size_t>(point.row)], channel.height)};
}

}  // namespace korvel2::align
