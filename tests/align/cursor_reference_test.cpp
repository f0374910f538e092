#include "align/cursor_reference.h"

#include <gtest/gtest.h>

#include "view/channel_output.h"
#include "view/channel_renderer.h"
#include "warp/cursor_marker.h"

namespace korvel2::align {
namespace {

// The centre of the pixels the projector view changes when the cursor of `point` is shown:
// the view draws the box's cursor, so this is what a camera sees.
Eigen::Vector2d drawnCursorCentre(const ChannelGeometry& frame, warp::CursorPosition point) {
  view::ChannelOutput output = view::defaultChannelOutput(0, frame.width, frame.height);
  output.patternCode = 0;
  view::ChannelRenderer renderer;
  const view::Picture without = renderer.render(output);
  output.cursor.shown = true;
  output.cursor.colour = {0x12, 0x34, 0x56};
  output.cursor.x = warp::cursorMarkerCoordinate(frame.columnX[point.column], frame.width);
  output.cursor.y = warp::cursorMarkerCoordinate(frame.rowY[point.row], frame.height);
  const view::Picture with = renderer.render(output);
  Eigen::Vector2d sum = Eigen::Vector2d::Zero();
  int count = 0;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if (with.row(y)[x] != without.row(y)[x]) {
        sum += Eigen::Vector2d(x, y);
        ++count;
      }
    }
  }
  EXPECT_GT(count, 0);
  return sum / count;
}

TEST(CursorReference, IsTheCentreOfTheCursorTheViewDraws) {
  const ChannelGeometry frame = channelGeometry(1920, 1080).value();
  // Inner points, both edges and a corner: the box pulls the marker inward at the edges.
  const warp::CursorPosition points[] = {{8, 8}, {0, 0}, {16, 16}, {0, 16}, {3, 11}};
  for (const warp::CursorPosition point : points) {
    const Eigen::Vector2d drawn = drawnCursorCentre(frame, point);
    const Eigen::Vector2d reference = cursorReferencePoint(frame, point);
    EXPECT_NEAR(reference.x(), drawn.x(), 1e-9) << point.column << "," << point.row;
    EXPECT_NEAR(reference.y(), drawn.y(), 1e-9) << point.column << "," << point.row;
  }
  // Half a pixel before an inner grid line, 7.5 inside the near edge, 8.5 inside the far one.
  EXPECT_EQ(cursorReferencePoint(frame, {8, 8}), Eigen::Vector2d(959.5, 539.5));
  EXPECT_EQ(cursorReferencePoint(frame, {0, 0}), Eigen::Vector2d(7.5, 7.5));
  EXPECT_EQ(cursorReferencePoint(frame, {16, 16}), Eigen::Vector2d(1911.5, 1071.5));
}

}  // namespace
}  // namespace korvel2::align
