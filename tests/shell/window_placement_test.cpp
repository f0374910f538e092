// Where the preview and the projector view open beside the main window, screen by screen: the
// arithmetic alone, without widgets.
#include <gtest/gtest.h>

#include <cctype>
#include <vector>

#include "window_placement.h"

namespace korvel2 {
namespace {

// The main window (with its status line) and the two windows that open beside it, as the
// program asks for them while the other one is closed: each leaves the other room.
constexpr QSize kMainWindow{672, 444};
const PlacementRequest kPreview{{641, 369}, {385, 221}, true,
                                {Qt::RightEdge, Qt::LeftEdge, Qt::BottomEdge, Qt::TopEdge},
                                {320, 220}};
const PlacementRequest kProjectorView{{800, 500}, {320, 220}, false,
                                      {Qt::BottomEdge, Qt::RightEdge, Qt::LeftEdge, Qt::TopEdge},
                                      {385, 221}};

// The same request once the other window is open: nothing more to leave room for.
PlacementRequest alone(PlacementRequest request) {
  request.roomLeftFor = {};
  return request;
}

QRect centredIn(const QRect& area, const QSize& size) {
  QRect rect(QPoint(0, 0), size);
  rect.moveCenter(area.center());
  return rect;
}

struct Screen {
  const char* name;
  QRect freeArea;
  bool mainMayStay;  // room enough beside the centred main window for both
};

std::ostream& operator<<(std::ostream& out, const Screen& screen) {
  return out << screen.name;
}

class BothWindowsBesideTheMainWindow : public testing::TestWithParam<Screen> {};

// Opened one after the other, in either order, the two windows lie on the screen, clear of the
// main window and of each other, at least at their minimum size; the main window moves only
// where it must, and then stays on the screen too.
TEST_P(BothWindowsBesideTheMainWindow, InEitherOrder) {
  const Screen& screen = GetParam();
  for (const bool previewFirst : {true, false}) {
    SCOPED_TRACE(previewFirst ? "preview first" : "projector view first");
    const PlacementRequest& first = previewFirst ? kPreview : kProjectorView;
    const PlacementRequest second = alone(previewFirst ? kProjectorView : kPreview);
    const QRect centred = centredIn(screen.freeArea, kMainWindow);

    const Placement one = placeBesideMain(screen.freeArea, centred, {}, first);
    const Placement two = placeBesideMain(screen.freeArea, one.main, {one.window}, second);

    EXPECT_TRUE(one.beside);
    EXPECT_TRUE(two.beside);
    EXPECT_EQ(two.main, one.main) << "the second window finds room without moving the first";
    const QRect main = two.main;
    EXPECT_EQ(main.size(), kMainWindow);
    EXPECT_EQ(main == centred, screen.mainMayStay);
    for (const auto& [window, request] :
         {std::pair{one.window, first}, std::pair{two.window, second}}) {
      EXPECT_TRUE(screen.freeArea.contains(main));
      EXPECT_TRUE(screen.freeArea.contains(window)) << window.x() << "," << window.y();
      EXPECT_FALSE(window.intersects(main));
      EXPECT_GE(window.width(), request.minimum.width());
      EXPECT_GE(window.height(), request.minimum.height());
      EXPECT_LE(window.width(), request.wanted.width());
      EXPECT_LE(window.height(), request.wanted.height());
    }
    EXPECT_FALSE(one.window.intersects(two.window));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, BothWindowsBesideTheMainWindow,
    testing::Values(Screen{"1280x800", QRect(0, 0, 1280, 800), false},
                    Screen{"1366x768", QRect(0, 0, 1366, 768), false},
                    Screen{"1280x800 with a top panel", QRect(0, 27, 1280, 773), false},
                    Screen{"1024x768", QRect(0, 0, 1024, 768), false},
                    Screen{"1920x1080", QRect(0, 0, 1920, 1080), true},
                    Screen{"second screen 2560x1440", QRect(1920, 0, 2560, 1440), true}),
    [](const testing::TestParamInfo<Screen>& info) {
      std::string name = info.param.name;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
          c = '_';
        }
      }
      return name;
    });

// A picture shrinks by one factor; another window shrinks each side only as far as needed, on
// the side that shows it largest when none takes it whole.
TEST(WindowPlacementTest, APictureKeepsItsProportionsWhenItShrinks) {
  const QRect free(0, 0, 1280, 800);
  const QRect main(QPoint(0, 0), kMainWindow);
  const Placement preview = placeBesideMain(free, main, {}, kPreview);
  EXPECT_EQ(preview.window, QRect(680, 0, 600, 345));

  const Placement view = placeBesideMain(free, main, {}, kProjectorView);
  EXPECT_EQ(view.window, QRect(680, 0, 600, 500)) << "right: larger than 800 x 348 below";
}

// The first side that takes the window whole (or nearly) wins over a later one that is larger.
TEST(WindowPlacementTest, TheFirstSideThatTakesTheWindowWholeWins) {
  const QRect free(0, 0, 1920, 1080);
  const QRect main(100, 100, 672, 444);
  const Placement log = placeBesideMain(free, main, {},
                                        {{520, 300}, {200, 120}, false,
                                         {Qt::BottomEdge, Qt::LeftEdge, Qt::RightEdge,
                                          Qt::TopEdge}});
  EXPECT_EQ(log.window, QRect(100, 552, 520, 300));
  EXPECT_EQ(log.main, main);
}

// Where no corner of the screen leaves room, the main window stays and the window goes over the
// screen's bottom right corner, at most as large as the screen.
TEST(WindowPlacementTest, NoRoomAnywhereFallsBackToTheScreenCorner) {
  const QRect free(0, 0, 800, 500);
  const QRect main = centredIn(free, kMainWindow);
  const Placement view = placeBesideMain(free, main, {}, kProjectorView);
  EXPECT_FALSE(view.beside);
  EXPECT_EQ(view.main, main);
  EXPECT_EQ(view.window, QRect(0, 0, 800, 500));
}

// A move of the main window never puts it over a window already open.
TEST(WindowPlacementTest, TheMainWindowNeverMovesOntoAnOpenWindow) {
  const QRect free(0, 0, 1280, 800);
  const QRect main = centredIn(free, kMainWindow);
  // The user has dragged the log into the top left corner.
  const QRect log(0, 0, 520, 300);
  const Placement view = placeBesideMain(free, main, {log}, kProjectorView);
  ASSERT_TRUE(view.beside);
  EXPECT_FALSE(view.main.intersects(log));
  EXPECT_FALSE(view.window.intersects(log));
  EXPECT_FALSE(view.window.intersects(view.main));
}

}  // namespace
}  // namespace korvel2
