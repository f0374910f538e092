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
  // The room around the main window on its screen; nothing when it has no screen yet.
  static std::optional<BesideMainWindow> around(const QWidget& mainWindow);

  // The largest client area a window can have on that side of the main window.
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

  QRect m_free;   // the screen less its task bars
  QRect m_main;   // the main window with its frame
  QSize m_frame;  // what the window system adds around a client area
};

}  // namespace korvel2
