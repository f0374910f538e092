#include "text_fit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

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
  return !control.isWindow() && !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

bool overlapsVertically(const QRect& a, const QRect& b) {
  return a.top() <= b.bottom() && b.top() <= a.bottom();
}

// How far the children of `parent` reach beyond its width.
int overflowOf(const QWidget& parent) {
  int reach = 0;
  for (const QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (placedByLayout(*child) && !child->isHidden()) {
      reach = std::max(reach, child->geometry().right() + 1 + kInnerMargin);
    }
  }
  return std::max(0, reach - parent.width());
}

}  // namespace

TextFit::TextFit(QWidget& window, QTabWidget& pages)
    : m_window(window), m_pages(pages), m_windowSize(window.size()) {
  for (QWidget* control : window.findChildren<QWidget*>()) {
    // A page is placed by the page set, which follows its own size; the windows beside the
    // main one lay themselves out.
    const bool page = qobject_cast<QStackedWidget*>(control->parentWidget()) != nullptr;
    if (placedByLayout(*control) && !page && control->window() == &window) {
      m_laidOut.emplace_back(control, control->geometry());
    }
  }
}

void TextFit::restore() {
  if (m_window.size() != m_windowSize) {
    m_window.setFixedSize(m_windowSize);
  }
  for (const auto& [control, geometry] : m_laidOut) {
    if (control && control->geometry() != geometry) {
      control->setGeometry(geometry);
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
  // Every tab side by side, none behind the tab bar's scroll buttons.
  const int tabsWidth = m_pages.tabBar()->sizeHint().width();
  const int frame = m_pages.style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, &m_pages);
  if (const int missing = tabsWidth + frame + kInnerMargin - m_pages.width(); missing > 0) {
    widen(m_pages, missing);
  }
}

void TextFit::widen(QWidget& control, int by) {
  if (control.isWindow()) {
    control.setFixedSize(control.width() + by, control.height());
    return;
  }
  QWidget& parent = *control.parentWidget();
  const QRect before = control.geometry();
  control.resize(before.width() + by, before.height());
  if (auto* pages = qobject_cast<QTabWidget*>(&control)) {
    // The page set lays its pages out when it is next shown or resized on screen; they widen
    // now already, so what is checked next sees their new width.
    for (int page = 0; page < pages->count(); ++page) {
      QWidget& shown = *pages->widget(page);
      shown.resize(shown.width() + by, shown.height());
    }
  }
  // What stands to its right on the same row moves along.
  for (QWidget* sibling : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const QRect place = sibling->geometry();
    if (sibling != &control && placedByLayout(*sibling) && place.left() > before.right() - 2 &&
        overlapsVertically(place, before)) {
      sibling->move(place.x() + by, place.y());
    }
  }
  if (const int overflow = overflowOf(parent); overflow > 0) {
    widen(*growingContainer(parent), overflow);
  }
}

}  // namespace korvel2
