#include "window_placement.h"

#include <algorithm>
#include <optional>

namespace korvel2 {

namespace {

// Room kept between the main window, the windows beside it and each other.
constexpr int kGap = 8;

qint64 areaOf(const QSize& size) {
  return size.isValid() ? qint64(size.width()) * size.height() : 0;
}

// The strip of the free area on one side of the main window, a gap away from it.
QRect sideStrip(const QRect& free, const QRect& main, Qt::Edge side) {
  switch (side) {
    case Qt::RightEdge:
      return {QPoint(main.right() + 1 + kGap, free.top()), free.bottomRight()};
    case Qt::LeftEdge:
      return {free.topLeft(), QPoint(main.left() - 1 - kGap, free.bottom())};
    case Qt::BottomEdge:
      return {QPoint(free.left(), main.bottom() + 1 + kGap), free.bottomRight()};
    case Qt::TopEdge:
      break;
  }
  return {free.topLeft(), QPoint(free.right(), main.top() - 1 - kGap)};
}

// The size the window gets in `room`: its wanted size, shrunk to fit; invalid when that would
// be smaller than its minimum.
QSize fittedSize(const QSize& room, const PlacementRequest& request) {
  if (room.width() < request.minimum.width() || room.height() < request.minimum.height()) {
    return {};
  }
  QSize size = request.wanted.boundedTo(room);
  if (request.keepAspect && size != request.wanted) {
    const double scale = std::min(double(room.width()) / request.wanted.width(),
                                  double(room.height()) / request.wanted.height());
    size = QSize(int(request.wanted.width() * scale), int(request.wanted.height() * scale));
  }
  if (size.width() < request.minimum.width() || size.height() < request.minimum.height()) {
    return {};
  }
  return size;
}

// The part of `room` clear of `obstacle` (and a gap around it) that holds the window largest.
QRect clearOf(const QRect& room, const QRect& obstacle, const PlacementRequest& request) {
  const QRect kept = obstacle.adjusted(-kGap, -kGap, kGap, kGap);
  if (!room.intersects(kept)) {
    return room;
  }
  const std::array<QRect, 4> parts{
      QRect(room.topLeft(), QPoint(kept.left() - 1, room.bottom())),
      QRect(QPoint(kept.right() + 1, room.top()), room.bottomRight()),
      QRect(room.topLeft(), QPoint(room.right(), kept.top() - 1)),
      QRect(QPoint(room.left(), kept.bottom() + 1), room.bottomRight()),
  };
  QRect best;
  qint64 bestArea = 0;
  for (const QRect& part : parts) {
    const QRect inside = part & room;
    const qint64 area = inside.isEmpty() ? 0 : areaOf(fittedSize(inside.size(), request));
    if (area > bestArea) {
      best = inside;
      bestArea = area;
    }
  }
  return best;
}

// The window of `size` in `room` against that side of the main window, level with the main
// window as far as the room allows.
QRect positioned(const QRect& room, const QRect& main, Qt::Edge side, const QSize& size) {
  const auto level = [](int mainStart, int roomStart, int roomEnd, int length) {
    return std::clamp(mainStart, roomStart, std::max(roomStart, roomEnd + 1 - length));
  };
  const int x = side == Qt::RightEdge  ? room.left()
                : side == Qt::LeftEdge ? room.right() + 1 - size.width()
                                       : level(main.left(), room.left(), room.right(), size.width());
  const int y = side == Qt::BottomEdge ? room.top()
                : side == Qt::TopEdge  ? room.bottom() + 1 - size.height()
                                       : level(main.top(), room.top(), room.bottom(), size.height());
  return {QPoint(x, y), size};
}

std::optional<QRect> besideMain(const QRect& free, const QRect& main,
                                const std::vector<QRect>& others, const PlacementRequest& request,
                                bool leaveRoom);

// Whether, with a window at `placed`, a window of `size` still finds room beside the main window.
bool leavesRoomFor(const QRect& free, const QRect& main, std::vector<QRect> others,
                   const QRect& placed, const QSize& size) {
  others.push_back(placed);
  return besideMain(free, main, others, PlacementRequest{size, size}, false).has_value();
}

// The best place beside the main window where it stands, or nothing when no side has room.
// With `leaveRoom`, only places that leave the request's `roomLeftFor` room count.
std::optional<QRect> besideMain(const QRect& free, const QRect& main,
                                const std::vector<QRect>& others, const PlacementRequest& request,
                                bool leaveRoom) {
  std::optional<QRect> best;
  for (const Qt::Edge side : request.sides) {
    QRect room = sideStrip(free, main, side);
    for (const QRect& other : others) {
      if (room.isEmpty()) {
        break;
      }
      room = clearOf(room, other, request);
    }
    if (room.isEmpty()) {
      continue;
    }
    const QSize size = fittedSize(room.size(), request);
    if (!size.isValid()) {
      continue;
    }
    const QRect place = positioned(room, main, side, size);
    if (leaveRoom && !leavesRoomFor(free, main, others, place, request.roomLeftFor)) {
      continue;
    }
    // Whole, or nearly so: the side's place in the order counts more than a little more room.
    if (areaOf(size) * 4 >= areaOf(request.wanted) * 3) {
      return place;
    }
    if (!best || areaOf(size) > areaOf(best->size())) {
      best = place;
    }
  }
  return best;
}

// The main window moved to the corner of the free area that shows the new window largest beside
// it, away from the windows already open; nothing when no corner gives it room.
std::optional<Placement> inACorner(const QRect& free, const QRect& mainFrame,
                                   const std::vector<QRect>& others,
                                   const PlacementRequest& request, bool leaveRoom) {
  const QSize mainSize = mainFrame.size();
  const std::array<QPoint, 4> corners{
      free.topLeft(),
      QPoint(free.right() + 1 - mainSize.width(), free.top()),
      QPoint(free.left(), free.bottom() + 1 - mainSize.height()),
      QPoint(free.right() + 1 - mainSize.width(), free.bottom() + 1 - mainSize.height()),
  };
  std::optional<Placement> best;
  for (const QPoint& corner : corners) {
    const QRect moved(corner, mainSize);
    const bool coversAnother = std::any_of(others.begin(), others.end(), [&](const QRect& other) {
      return moved.intersects(other);
    });
    if (coversAnother) {
      continue;
    }
    const std::optional<QRect> beside = besideMain(free, moved, others, request, leaveRoom);
    if (beside && (!best || areaOf(beside->size()) > areaOf(best->window.size()))) {
      best = Placement{moved, *beside, true};
    }
  }
  return best;
}

}  // namespace

Placement placeBesideMain(const QRect& freeArea, const QRect& mainFrame,
                          const std::vector<QRect>& others, const PlacementRequest& request) {
  // First the places that leave the next window room, where the main window stands, then with
  // the main window in a corner; then the same without that room.
  std::vector<bool> leavingRoom{false};
  if (!request.roomLeftFor.isEmpty()) {
    leavingRoom.insert(leavingRoom.begin(), true);
  }
  for (const bool leaveRoom : leavingRoom) {
    if (const std::optional<QRect> beside =
            besideMain(freeArea, mainFrame, others, request, leaveRoom)) {
      return {mainFrame, *beside, true};
    }
    if (const std::optional<Placement> moved =
            inACorner(freeArea, mainFrame, others, request, leaveRoom)) {
      return *moved;
    }
  }
  const QSize size = request.wanted.boundedTo(freeArea.size());
  return {mainFrame,
          QRect(QPoint(freeArea.right() + 1 - size.width(), freeArea.bottom() + 1 - size.height()),
                size),
          false};
}

}  // namespace korvel2
