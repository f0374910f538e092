#include "warp/cursor_marker.h"

namespace korvel2::warp {

std::int32_t cursorMarkerCoordinate(std::int32_t position, std::int32_t size) {
  // Example for size 1920: position 1920 gives 1904, 960 gives 952, and 0 stays 0.
  if (position == size) {
    return position - kCursorMarkerSize;
  }
  return position != 0 ? position - kCursorMarkerSize / 2 : position;
}

MarkerPosition cursorMarkerPosition(const ChannelWarp& channel) {
  const CursorPosition cursor = channel.GridCursor;
  return {cursorMarkerCoordinate(channel.ColumnX[cursor.column], channel.OutputWidth),
          cursorMarkerCoordinate(channel.RowY[cursor.row], channel.OutputHeight)};
}

}  // namespace korvel2::warp
