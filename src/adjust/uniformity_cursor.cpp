/*
 * Maps the uniformity editor's node cursor onto an output of a given size. The last node column
 * and row the output reaches bound both the clamp of a node onto the output and the cursor's
 * steps, which wrap around at either end. A node's marker is drawn at a pixel derived from its
 * position.
 */
#include "adjust/uniformity_cursor.h"

#include <algorithm>

#include "adjust/uniformity_tables.h"

namespace korvel2::adjust {

namespace {

std::int32_t markerCoordinate(int node, std::int32_t size, std::int32_t backAtFarEdge) {
  const std::int32_t position = node * UniformityNodeSpacing;
  // A node on or past the far edge is pulled back by backAtFarEdge (16 across, 32 down). An inner
  // node is drawn 8 pixels before its position, and node 0 is drawn at 0.
  if (position >= size) {
    return position - backAtFarEdge;
  }
  return position != 0 ? position - 8 : 0;
}

int lastNode(std::int32_t size, int gridNodes) {
  // A negative size counts as 0, which gives node 0. Rounding up keeps the node at or just past
  // the far edge reachable: a width of 1920 gives (1920 + 63) / 64 = 30, unless the grid has fewer
  // columns.
  const std::int32_t past = (std::max<std::int32_t>(size, 0) + UniformityNodeSpacing - 1) /
                            UniformityNodeSpacing;  // ceil(size / 64)
  return static_cast<int>(std::min<std::int32_t>(past, gridNodes - 1));
}

}  // namespace

UniformityNode lastUniformityNode(std::int32_t width, std::int32_t height) {
  return {lastNode(width, UniformityGridColumns), lastNode(height, UniformityGridRows)};
}

UniformityNode uniformityNodeOnOutput(UniformityNode node, std::int32_t width,
                                      std::int32_t height) {
  const UniformityNode last = lastUniformityNode(width, height);
  return {std::clamp(node.column, 0, last.column), std::clamp(node.row, 0, last.row)};
}

UniformityNode stepUniformityCursor(UniformityNode from, CursorStep step, std::int32_t width,
                                    std::int32_t height) {
  const UniformityNode last = lastUniformityNode(width, height);
  // Clamping first means a cursor left beyond a smaller output steps from that output's last node.
  UniformityNode node = uniformityNodeOnOutput(from, width, height);
  switch (step) {
    case CursorStep::Right:
      node.column = node.column == last.column ? 0 : node.column + 1;
      break;
    case CursorStep::Left:
      node.column = node.column == 0 ? last.column : node.column - 1;
      break;
    case CursorStep::Down:
      node.row = node.row == last.row ? 0 : node.row + 1;
      break;
    case CursorStep::Up:
      node.row = node.row == 0 ? last.row : node.row - 1;
      break;
  }
  return node;
}

UniformityMarker uniformityMarkerPosition(int column, int row, std::int32_t width,
                                          std::int32_t height) {
  return {markerCoordinate(column, width, 16), markerCoordinate(row, height, 32)};
}

}  // namespace korvel2::adjust
