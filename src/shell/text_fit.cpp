#include "text_fit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <set>

namespace korvel2 {

namespace {

// Room kept between a widened control's last child and its right edge.
constexpr int kInnerMargin = 4;

// The widget that has to widen for `parent` to become wider: a page of the page set widens
// with the page set, which lays its pages out itself.
QWidget* growingContainer(QWidget& parent) {
  if (qobject_cast<QStackedWidget*>(&parent) != nullptr) {
    if (auto* pages = qobject_cast<QTabWidget*>(parent.parentWidget())) {
      return pages;
    }
  }
  if (auto* stack = qobject_cast<QStackedWidget*>(parent.parentWidget())) {
    if (auto* pages = qobject_cast<QTabWidget*>(stack->parentWidget())) {
      return pages;
    }
  }
  return &parent;
}

// The controls the window's layout places by hand: named in the layout, not one of the parts Qt
// builds inside its own controls (a tab bar, the page stack), which their owner places.
bool placedByLayout(const QWidget& control) {
  const QString name = control.objectName();
  return !control.isWindow() && !name.isEmpty() && !name.startsWith(QLatin1String("qt_")) &&
         qobject_cast<const QTabBar*>(control.parentWidget()) == nullptr;
}

bool overlapsVertically(const QRect& a, const QRect& b) {
  return a.top() <= b.bottom() && b.top() <= a.bottom();
}

bool isPage(const QWidget& widget) {
  return qobject_cast<QStackedWidget*>(widget.parentWidget()) != nullptr;
}

// A control the layout keeps out of sight, wholly outside its parent (the warp picture's
// hidden canvas, say): it takes no room.
bool parkedOutside(const QWidget& control) {
  return !control.geometry().intersects(QRect(QPoint(0, 0), control.parentWidget()->size()));
}

// The room one tab takes for its text in `bar`, as the style draws it, shown or not.
int tabWidth(const QTabBar& bar, int index) {
  QStyleOptionTab option;
  option.initFrom(&bar);
  option.shape = bar.shape();
  option.text = bar.tabText(index);
  const QStyle& style = *bar.style();
  const QFontMetrics metrics = bar.fontMetrics();
  const QSize content(
      metrics.size(Qt::TextShowMnemonic, option.text).width() +
          style.pixelMetric(QStyle::PM_TabBarTabHSpace, &option, &bar),
      metrics.height() + style.pixelMetric(QStyle::PM_TabBarTabVSpace, &option, &bar));
  return style.sizeFromContents(QStyle::CT_TabBarTab, &option, content, &bar).width();
}

// How far the children of `parent` reach beyond `width`.
int overflowOf(const QWidget& parent, int width, const std::set<const QWidget*>& parked) {
  int reach = 0;
  for (const QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (placedByLayout(*child) && !child->isHidden() && parked.count(child) == 0) {
      reach = std::max(reach, child->geometry().right() + 1 + kInnerMargin);
    }
  }
  return std::max(0, reach - width);
}

}  // namespace

TextFit::TextFit(QWidget& window, QTabWidget& pages)
    : m_window(window),
      m_pages(pages),
      m_windowSize(window.size()),
      m_pagesWidth(pages.width()),
      m_pageWidth(pages.count() > 0 ? pages.widget(0)->width() : pages.width()) {
  for (QWidget* control : window.findChildren<QWidget*>()) {
    // The windows beside the main one lay themselves out.
    if (!placedByLayout(*control) || control->window() != &window) {
      continue;
    }
    if (isPage(*control)) {
      m_pagesAsMade.emplace_back(control, control->geometry());
      continue;
    }
    m_laidOut.emplace_back(control, control->geometry());
    if (parkedOutside(*control)) {
      m_parked.insert(control);
    }
  }
}

void TextFit::restore() {
  if (m_window.size() != m_windowSize) {
    m_window.setFixedSize(m_windowSize);
  }
  // The page set lays out only the page it shows: the others go back to their size as made,
  // and the shown one is laid out again in the page set.
  for (const auto& [page, geometry] : m_pagesAsMade) {
    if (page && page->geometry() != geometry) {
      page->setGeometry(geometry);
    }
  }
  for (const auto& [control, geometry] : m_laidOut) {
    if (control && control->geometry() != geometry) {
      control->setGeometry(geometry);
    }
  }
  if (QWidget* shown = m_pages.currentWidget(); shown != nullptr && m_pages.isVisible()) {
    if (QLayout* stack = shown->parentWidget()->layout()) {
      stack->invalidate();
      stack->activate();
    }
  }
}

int TextFit::neededWidth(const QWidget& control) {
  const QFontMetrics metrics = control.fontMetrics();
  const QStyle& style = *control.style();
  if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
    // The text and the button's frame and margin, without the style's smallest button width.
    return metrics.horizontalAdvance(button->text()) +
           style.pixelMetric(QStyle::PM_ButtonMargin, nullptr, &control) +
           2 * style.pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &control);
  }
  if (qobject_cast<const QCheckBox*>(&control) != nullptr ||
      qobject_cast<const QRadioButton*>(&control) != nullptr ||
      qobject_cast<const QComboBox*>(&control) != nullptr) {
    return control.sizeHint().width();
  }
  if (const auto* label = qobject_cast<const QLabel*>(&control)) {
    return label->wordWrap() ? 0 : label->sizeHint().width();
  }
  if (const auto* group = qobject_cast<const QGroupBox*>(&control)) {
    // The title stands inset from the frame on both sides.
    return metrics.horizontalAdvance(group->title()) + 2 * metrics.averageCharWidth() + 8;
  }
  return 0;
}

void TextFit::growToText(const std::function<bool(const QWidget&)>& isLocalised) {
  for (QWidget* control : m_window.findChildren<QWidget*>()) {
    if (!placedByLayout(*control) || !isLocalised(*control)) {
      continue;
    }
    if (const int missing = neededWidth(*control) - control->width(); missing > 0) {
      widen(*control, missing);
    }
  }
  // Every tab side by side, none behind the tab bar's scroll buttons: also the tabs shown only
  // with some boxes, so the tab bar has room whichever box is connected.
  int tabsWidth = 0;
  for (int tab = 0; tab < m_pages.count(); ++tab) {
    tabsWidth += tabWidth(*m_pages.tabBar(), tab);
  }
  const int frame = m_pages.style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, &m_pages);
  if (const int missing = tabsWidth + frame + kInnerMargin - m_pages.width(); missing > 0) {
    widen(m_pages, missing);
  }
}

int TextFit::pageWidth() const {
  return m_pageWidth + m_pages.width() - m_pagesWidth;
}

void TextFit::widen(QWidget& control, int by) {
  // What the layout keeps out of sight to the right of the control stays out of sight.
  for (QWidget* child : control.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (m_parked.count(child) != 0 && child->x() >= control.width()) {
      child->move(child->x() + by, child->y());
    }
  }
  if (control.isWindow()) {
    control.setFixedSize(control.width() + by, control.height());
    return;
  }
  QWidget& parent = *control.parentWidget();
  const QRect before = control.geometry();
  control.resize(before.width() + by, before.height());
  if (auto* pages = qobject_cast<QTabWidget*>(&control)) {
    // The page set lays out only the page it shows, and only once it is on screen: every page
    // takes the width the page set gives it now.
    for (int page = 0; page < pages->count(); ++page) {
      QWidget& shown = *pages->widget(page);
      if (shown.width() < pageWidth()) {
        shown.resize(pageWidth(), shown.height());
      }
    }
  }
  // What stands to its right on the same row moves along.
  for (QWidget* sibling : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const QRect place = sibling->geometry();
    if (sibling != &control && placedByLayout(*sibling) && m_parked.count(sibling) == 0 &&
        place.left() > before.right() - 2 &&
        overlapsVertically(place, before)) {
      sibling->move(place.x() + by, place.y());
    }
  }
  // A page's width is the page set's, whether or not the page set has laid it out yet.
  const int roomInParent = isPage(parent) ? pageWidth() : parent.width();
  if (const int overflow = overflowOf(parent, roomInParent, m_parked); overflow > 0) {
    widen(*growingContainer(parent), overflow);
  }
}

}  // namespace korvel2
