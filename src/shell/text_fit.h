// Makes room for the texts of a language other than English. The window is laid out for the
// English texts at fixed places; a longer text would be clipped. After such a language is
// applied, each localised control whose text does not fit is widened just as far as its text
// needs, and what stands to its right on the same row moves along; a group box, page or window
// that no longer holds its controls widens the same way, so does the page set when its tabs
// no longer fit side by side. English always gets the layout exactly as it was made.
#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <functional>
#include <set>
#include <vector>

class QTabWidget;
class QWidget;

namespace korvel2 {

class TextFit {
 public:
  // Remembers the window's layout as made (the English one) for restore().
  TextFit(QWidget& window, QTabWidget& pages);

  // Puts every control and the window back to the layout as made.
  void restore();

  // Widens every control `isLocalised` names whose text does not fit, then the page set when
  // its tabs do not fit, moving and widening what must make room.
  void growToText(const std::function<bool(const QWidget&)>& isLocalised);

  // The width a control's text needs, with the control's own font and frame; 0 for a control
  // that shows no text of its own.
  static int neededWidth(const QWidget& control);

 private:
  void widen(QWidget& control, int by);
  // The width of the pages inside the page set at its current width.
  int pageWidth() const;

  QWidget& m_window;
  QTabWidget& m_pages;
  QSize m_windowSize;
  // The page set's width as made and its pages' width in it: a page widens with the page set.
  int m_pagesWidth;
  int m_pageWidth;
  std::vector<std::pair<QPointer<QWidget>, QRect>> m_laidOut;
  std::vector<std::pair<QPointer<QWidget>, QRect>> m_pagesAsMade;
  // Controls the layout keeps wholly outside their parent: they neither move nor need room.
  std::set<const QWidget*> m_parked;
};

}  // namespace korvel2
