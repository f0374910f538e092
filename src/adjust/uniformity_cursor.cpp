#include "adjust/uniformity_cursor.h"

#include "adjust/uniformity_tables.h"

namespace korvel2::adjust {

namespace {

std::int32_t markerCoordinate(int node, std::int32_t size, std::int32_t backAtFarEdge) {
  const std::int32_t position = node * UniformityNodeSpacing;
  if (position >= size) {
    return position - backAtFarEdge;
  }
  return position != 0 ? position - 8 : 0;
}

}  // namespace

UniformityMarker uniformityMarkerPosition(int column, int row, std::int32_t width,
                                          std::int32_t height) {
  return {markerCoordinate(column, width, 16), markerCoordinate(row, height, 32)};
}

}  // namespace korvel2::adjust
