// Where a secondary window (the warp preview, the projector view) goes when it first opens:
// beside the main window on its screen, so the user sees both without moving either.
#pragma once

#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

namespace korvel2 {

class BesideMainWindow {
 public:
  // The room around the main window on its screen for `placing`, one of its own windows;
  // nothing when the main window has no screen yet.
  static std::optional<BesideMainWindow> around(const QWidget& mainWindow,
                                                const QWidget& placing);

  // The largest client area a window can have on that side of the main window: none on a side
  // another of the main window's open windows already stands on, so two never cover each other.
  QSize room(Qt::Edge side) const;

  // Moves `window` (already at its size) against that side of the main window, level with it
  // as far as the side allows.
  void placeOn(QWidget& window, Qt::Edge side) const;

  // For when no side has room: the bottom right of the screen, over the main window's frame
  // column rather than its pages.
  void placeInScreenCorner(QWidget& window) const;

 private:
  BesideMainWindow(QRect freeArea, QRect mainFrame, QSize frame)
      : m_free(freeArea), m_main(mainFrame), m_frame(frame) {}

  QRect roomRect(Qt::Edge side) const;
  // The side of the main window a window stands on, if it stands clear of it.
  std::optional<Qt::Edge> sideOf(const QRect& window) const;

  QRect m_free;   // the screen less its task bars
  QRect m_main;   // the main window with its frame
  QSize m_frame;  // what the window system adds around a client area
  Qt::Edges m_taken;  // sides where another of the main window's windows stands
};

}  // namespace korvel2
