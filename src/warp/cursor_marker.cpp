#include "warp/cursor_marker.h"

namespace korvel2::warp {

namespace {

std::int32_t markerCoordinate(std::int32_t position, std::int32_t size) {
  if (position == size) {
    return position - 16;
  }
  return position != 0 ? position - 8 : position;
}

}  // namespace

MarkerPosition cursorMarkerPosition(const ChannelWarp& channel) {
  const CursorPosition cursor = channel.GridCursor;
  return {markerCoordinate(channel.ColumnX[cursor.column], channel.OutputWidth),
          markerCoordinate(channel.RowY[cursor.row], channel.OutputHeight)};
}

}  // namespace korvel2::warp
