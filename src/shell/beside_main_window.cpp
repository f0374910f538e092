#include "beside_main_window.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace korvel2 {

namespace {

// Room kept between the main window and the window placed beside it.
constexpr int kGap = 8;

}  // namespace

std::optional<BesideMainWindow> BesideMainWindow::around(const QWidget& mainWindow,
                                                         const QWidget& placing) {
  const QScreen* screen = mainWindow.screen();
  if (screen == nullptr) {
    return std::nullopt;
  }
  const QRect main = mainWindow.frameGeometry();
  // The frame the window system adds around the client area, as the main window has it.
  BesideMainWindow beside(screen->availableGeometry(), main, main.size() - mainWindow.size());
  for (const QWidget* other : mainWindow.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (other != &placing && other->isWindow() && other->isVisible()) {
      if (const std::optional<Qt::Edge> side = beside.sideOf(other->frameGeometry())) {
        beside.m_taken |= *side;
      }
    }
  }
  return beside;
}

std::optional<Qt::Edge> BesideMainWindow::sideOf(const QRect& window) const {
  if (window.left() > m_main.right()) {
    return Qt::RightEdge;
  }
  if (window.right() < m_main.left()) {
    return Qt::LeftEdge;
  }
  if (window.top() > m_main.bottom()) {
    return Qt::BottomEdge;
  }
  if (window.bottom() < m_main.top()) {
    return Qt::TopEdge;
  }
  return std::nullopt;  // over the main window: it takes no side
}

QRect BesideMainWindow::roomRect(Qt::Edge side) const {
  switch (side) {
    case Qt::RightEdge:
      return {QPoint(m_main.right() + 1 + kGap, m_free.top()), m_free.bottomRight()};
    case Qt::LeftEdge:
      return {m_free.topLeft(), QPoint(m_main.left() - 1 - kGap, m_free.bottom())};
    case Qt::BottomEdge:
      return {QPoint(m_free.left(), m_main.bottom() + 1 + kGap), m_free.bottomRight()};
    case Qt::TopEdge:
      break;
  }
  return {m_free.topLeft(), QPoint(m_free.right(), m_main.top() - 1 - kGap)};
}

QSize BesideMainWindow::room(Qt::Edge side) const {
  if (m_taken.testFlag(side)) {
    return {0, 0};
  }
  return (roomRect(side).size() - m_frame).expandedTo(QSize(0, 0));
}

void BesideMainWindow::placeOn(QWidget& window, Qt::Edge side) const {
  const QSize outer = window.size() + m_frame;
  const QRect room = roomRect(side);
  const int x = side == Qt::RightEdge  ? room.left()
                : side == Qt::LeftEdge ? room.right() + 1 - outer.width()
                                       : std::clamp(m_main.left(), room.left(),
                                                    std::max(room.left(),
                                                             room.right() + 1 - outer.width()));
  const int y = side == Qt::BottomEdge ? room.top()
                : side == Qt::TopEdge  ? room.bottom() + 1 - outer.height()
                                       : std::clamp(m_main.top(), room.top(),
                                                    std::max(room.top(),
                                                             room.bottom() + 1 - outer.height()));
  window.move(x, y);
}

void BesideMainWindow::placeInScreenCorner(QWidget& window) const {
  const QSize outer = window.size() + m_frame;
  window.move(m_free.right() + 1 - outer.width(), m_free.bottom() + 1 - outer.height());
}

}  // namespace korvel2
