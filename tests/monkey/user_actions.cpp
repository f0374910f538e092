/*
 * Turns the dice's choices into user input on the main window. Each public action gathers the
 * controls a user could reach right now, picks one, drives it through the input helpers and
 * returns a kind for the figures and a detail for the log. When the window offers nothing of the
 * sort, the action is reported as "nothing to act on" instead of failing. Keys go through key(),
 * which closes an open popup first, and a slider gets one of six gestures chosen by weight.
 */
#include "user_actions.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QWindow>
#include <algorithm>

#include "dice.h"
#include "keyboard_keys.h"
#include "main_form.h"
#include "slider_parts.h"
#include "user_input.h"

namespace korvel2::monkey {

namespace {

// A control without an object name is shown by its class name in parentheses, such as
// "(QPushButton)", so the log still says what was hit.
std::string nameOf(const QObject& control) {
  const QString name = control.objectName();
  return name.isEmpty() ? std::string("(") + control.metaObject()->className() + ")"
                        : name.toStdString();
}

bool isScrollBar(const QAbstractSlider& slider) {
  return qobject_cast<const QScrollBar*>(&slider) != nullptr;
}

using testing::partOf;

// Scroll bars and other sliders name the thumb with different style sub-controls, so the slider's
// type picks the one to ask for.
QStyle::SubControl thumbOf(const QAbstractSlider& slider) {
  return isScrollBar(slider) ? QStyle::SC_ScrollBarSlider : QStyle::SC_SliderHandle;
}

QStyle::SubControl grooveOf(const QAbstractSlider& slider) {
  return isScrollBar(slider) ? QStyle::SC_ScrollBarGroove : QStyle::SC_SliderGroove;
}

// A point along the slider's groove at `fraction` of its length (a little beyond either end
// too), across its middle.
QPoint alongGroove(const QAbstractSlider& slider, double fraction) {
  const QRect groove = partOf(slider, grooveOf(slider));
  const QRect whole = slider.rect();
  if (slider.orientation() == Qt::Horizontal) {
    // Clamping keeps the point inside the widget: with fraction -0.1 on a 200-pixel groove
    // starting at x 10, x is -10 and becomes 0.
    const int x = groove.left() + static_cast<int>(fraction * groove.width());
    return {std::clamp(x, 0, whole.width() - 1), whole.height() / 2};
  }
  const int y = groove.top() + static_cast<int>(fraction * groove.height());
  return {whole.width() / 2, std::clamp(y, 0, whole.height() - 1)};
}

double grooveFraction(Dice& dice) {
  // The dice's value is read as hundredths, so the fraction reaches a tenth of the groove beyond
  // either end.
  return dice.between(-10, 110) / 100.0;
}

// An action the window gave nothing to act on (no slider on the page, no channel enabled).
Action nothingOffered(const std::string& what) {
  return {"nothing to act on", "no " + what};
}

// The keys a focused slider steps with; slideByKeys picks one of these eight by index.
const int kSliderKeys[] = {Qt::Key_Left,   Qt::Key_Right,    Qt::Key_Up,   Qt::Key_Down,
                           Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};

}  // namespace

// Only references are kept, so the window and the dice must outlive these actions.
UserActions::UserActions(TMainForm& window, Dice& dice) : m_window(window), m_dice(dice) {}

template <typename Control>
std::vector<Control*> UserActions::reachable() const {
  std::vector<Control*> found;
  const QRect client = m_window.rect();
  for (Control* control : m_window.findChildren<Control*>()) {
    // Controls of other top-level windows, such as dialogs, and hidden or disabled ones are
    // skipped.
    if (control->window() != &m_window || !control->isVisible() || !control->isEnabled()) {
      continue;
    }
    // Some controls keep state outside the window's client area, where no user reaches them.
    const QRect place(control->mapTo(&m_window, QPoint(0, 0)), control->size());
    // Only the control's centre, mapped into window coordinates, has to fall inside the client
    // area; a control partly cut off still counts.
    if (client.contains(place.center())) {
      found.push_back(control);
    }
  }
  return found;
}

void UserActions::key(int key, Qt::KeyboardModifiers modifiers, int repeats) {
  // While a popup is open it takes the keys, so the intended key is dropped and only Escape is
  // sent, to close the popup.
  if (QWidget* popup = QApplication::activePopupWidget()) {
    input::keyOn(*popup, Qt::Key_Escape);  // the popup takes the keys first; Escape closes it
    return;
  }
  // A window without a native window handle gets no key at all.
  if (QWindow* window = m_window.windowHandle()) {
    input::key(*window, key, modifiers, repeats);
  }
}

// --- Buttons, pages, lists --------------------------------------------------------------------

Action UserActions::clickButton() {
  const std::vector<QAbstractButton*> buttons = reachable<QAbstractButton>();
  if (buttons.empty()) {
    return nothingOffered("button");
  }
  QAbstractButton& button = *m_dice.pick(buttons);
  const std::string name = nameOf(button);
  const QPoint at = button.rect().center();
  // About one click in thirty-three is a double click.
  if (m_dice.chance(0.03)) {
    input::doubleClick(button, at);
    return {"click", "double click on " + name};
  }
  input::click(button, at);
  return {"click", name};
}

bool UserActions::canClickChannelButton() const {
  const auto* group = m_window.findChild<QButtonGroup*>(QStringLiteral("ChannelButtons"));
  if (group == nullptr) {
    return false;
  }
  const QList<QAbstractButton*> buttons = group->buttons();
  return std::any_of(buttons.begin(), buttons.end(),
                     [](const QAbstractButton* button) { return button->isEnabled(); });
}

Action UserActions::clickChannelButton() {
  std::vector<QAbstractButton*> enabled;
  if (const auto* group = m_window.findChild<QButtonGroup*>(QStringLiteral("ChannelButtons"))) {
    for (QAbstractButton* button : group->buttons()) {
      if (button->isEnabled() && button->isVisible()) {
        enabled.push_back(button);
      }
    }
  }
  if (enabled.empty()) {
    return nothingOffered("channel button");
  }
  QAbstractButton& button = *m_dice.pick(enabled);
  input::click(button, button.rect().center());
  return {"channel button", nameOf(button)};
}

bool UserActions::canClickLinkButton() const {
  const auto* link = m_window.findChild<QPushButton*>(QStringLiteral("LinkBtn"));
  return link != nullptr && link->isEnabled();
}

Action UserActions::clickLinkButton() {
  auto* link = m_window.findChild<QPushButton*>(QStringLiteral("LinkBtn"));
  if (link == nullptr || !link->isEnabled()) {
    return nothingOffered("LinkBtn");
  }
  // Read before the click, because the click changes it; the kind then names what the click did.
  const bool connected = m_window.Connected();
  input::click(*link, link->rect().center());
  return {connected ? "disconnect" : "connect", "LinkBtn"};
}

Action UserActions::switchPage() {
  auto* pages = m_window.findChild<QTabWidget*>(QStringLiteral("PCMain"));
  if (pages == nullptr) {
    return nothingOffered("page control");
  }
  QTabBar& tabs = *pages->tabBar();
  std::vector<int> offered;
  for (int page = 0; page < pages->count(); ++page) {
    // Hidden and disabled tabs are left out; the page is then changed by a click on its tab, as a
    // user would.
    if (pages->isTabVisible(page) && pages->isTabEnabled(page)) {
      offered.push_back(page);
    }
  }
  if (offered.empty()) {
    return nothingOffered("page");
  }
  const int page = m_dice.pick(offered);
  input::click(tabs, tabs.tabRect(page).center());
  return {"page", pages->tabText(page).toStdString()};
}

Action UserActions::chooseInList() {
  const std::vector<QComboBox*> lists = reachable<QComboBox>();
  if (lists.empty()) {
    return nothingOffered("list");
  }
  QComboBox& list = *m_dice.pick(lists);
  const std::string name = nameOf(list);
  // Arrow keys go to whatever has the focus, so they are used only when the list already has it; a
  // fifth of these presses are held for 1 to 8 repeats.
  if (m_dice.chance(0.4) && list.hasFocus()) {
    const int arrow = m_dice.chance(0.5) ? Qt::Key_Down : Qt::Key_Up;
    key(arrow, Qt::NoModifier, m_dice.chance(0.2) ? m_dice.between(1, 8) : 0);
    return {"list", name + " by arrow keys"};
  }
  input::click(list, list.rect().center());
  // The combo box shows its items in a popup; when none opened, the click did not get through or
  // was ignored.
  QWidget* popup = QApplication::activePopupWidget();
  if (popup == nullptr) {
    return {"list", name + " (its list did not open)"};
  }
  // An empty list has no item to pick, so its popup is closed with Escape.
  if (m_dice.chance(0.2) || list.count() == 0) {
    input::keyOn(*popup, Qt::Key_Escape);
    return {"list", name + " opened and closed"};
  }
  const int item = m_dice.below(list.count());
  QAbstractItemView& view = *list.view();
  // The item's place is given in the view's viewport coordinates, which is why the click goes to
  // the viewport.
  const QRect place = view.visualRect(list.model()->index(item, list.modelColumn()));
  input::click(*view.viewport(), place.center());
  // A popup still open after the item click is closed, so the next action does not start behind
  // it.
  if (QWidget* still = QApplication::activePopupWidget()) {
    input::keyOn(*still, Qt::Key_Escape);
  }
  return {"list", name + " item " + std::to_string(item)};
}

// --- Sliders --------------------------------------------------------------------------------

Action UserActions::moveSlider() {
  const std::vector<QAbstractSlider*> sliders = reachable<QAbstractSlider>();
  if (sliders.empty()) {
    return nothingOffered("slider");
  }
  QAbstractSlider& slider = *m_dice.pick(sliders);
  // Weights out of 94: a drag about 32%, keys 27%, a click 21%, the wheel 16%, the menu 3% and a
  // held arrow about 1%, as it waits more than half a second.
  switch (m_dice.weighted({30, 20, 1, 15, 25, 3})) {
    case 0:
      return slideByDrag(slider);
    case 1:
      return slideByClick(slider);
    case 2:
      return slideByHeldArrow(slider);
    case 3:
      return slideByWheel(slider);
    case 4:
      return slideByKeys(slider);
    default:
      return slideByMenu(slider);
  }
}

Action UserActions::slideByDrag(QAbstractSlider& slider) {
  const QPoint start = partOf(slider, thumbOf(slider)).center();
  // A press blocked by a popup or modal dialog sends no moves and no release.
  if (!input::press(slider, start)) {
    return {"slider drag", nameOf(slider) + " (held off)"};
  }
  QPoint at = start;
  const int moves = m_dice.between(1, 4);
  for (int move = 0; move < moves; ++move) {
    at = alongGroove(slider, grooveFraction(m_dice));
    input::moveTo(slider, at);
    // Now and then the event loop runs between moves, so the window's own work interleaves with
    // the drag.
    if (m_dice.chance(0.3)) {
      QCoreApplication::processEvents();
    }
  }
  // The release goes to the last point moved to, or to the thumb when no move was made.
  input::release(slider, at);
  return {"slider drag", nameOf(slider)};
}

Action UserActions::slideByClick(QAbstractSlider& slider) {
  QPoint at = alongGroove(slider, grooveFraction(m_dice));
  std::string where = "trough";
  // On a scroll bar half the clicks go to one of its arrow buttons instead of the trough.
  if (isScrollBar(slider) && m_dice.chance(0.5)) {
    const bool add = m_dice.chance(0.5);
    at = partOf(slider, add ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine).center();
    where = add ? "arrow to the maximum" : "arrow to the minimum";
  }
  input::click(slider, at);
  return {"slider click", nameOf(slider) + " " + where};
}

Action UserActions::slideByHeldArrow(QAbstractSlider& slider) {
  // Held past the auto-repeat delay, so the slider steps on its own before the release.
  const QPoint at = isScrollBar(slider)
                        ? partOf(slider, m_dice.chance(0.5) ? QStyle::SC_ScrollBarAddLine
                                                            : QStyle::SC_ScrollBarSubLine)
                              .center()
                        : alongGroove(slider, grooveFraction(m_dice));
  if (!input::press(slider, at)) {
    return {"slider held", nameOf(slider) + " (held off)"};
  }
  // qWait keeps processing events while it waits, so the slider's repeat timer can fire during the
  // hold.
  QTest::qWait(m_dice.between(550, 800));
  input::release(slider, at);
  return {"slider held", nameOf(slider)};
}

Action UserActions::slideByWheel(QAbstractSlider& slider) {
  const QPoint at = slider.rect().center();
  const int direction = m_dice.chance(0.5) ? 1 : -1;
  // Seven gestures in ten are wheel notches of 120, one standard notch each; the rest are a
  // touchpad scroll with begin, 1 to 6 small updates and an end.
  if (m_dice.chance(0.7)) {
    const int notches = m_dice.between(1, 3);
    for (int notch = 0; notch < notches; ++notch) {
      input::wheel(slider, at, direction * 120);
    }
    return {"slider wheel", nameOf(slider)};
  }
  input::wheel(slider, at, 0, Qt::ScrollBegin);
  const int updates = m_dice.between(1, 6);
  for (int update = 0; update < updates; ++update) {
    input::wheel(slider, at, direction * m_dice.between(10, 120), Qt::ScrollUpdate);
  }
  input::wheel(slider, at, 0, Qt::ScrollEnd);
  return {"slider touchpad", nameOf(slider)};
}

Action UserActions::slideByKeys(QAbstractSlider& slider) {
  // The click on the thumb gives it the focus, as a user would.
  input::click(slider, partOf(slider, thumbOf(slider)).center());
  const int presses = m_dice.between(1, 3);
  for (int press = 0; press < presses; ++press) {
    // A fifth of the presses are held for 1 to 12 auto-repeats.
    const int repeats = m_dice.chance(0.2) ? m_dice.between(1, 12) : 0;
    key(kSliderKeys[m_dice.below(std::size(kSliderKeys))], Qt::NoModifier, repeats);
  }
  return {"slider keys", nameOf(slider)};
}

Action UserActions::slideByMenu(QAbstractSlider& slider) {
  // The watch over modal windows answers the menu (a scroll picked from it, or Escape).
  input::contextMenu(slider, alongGroove(slider, grooveFraction(m_dice)));
  return {"slider menu", nameOf(slider)};
}

// --- Keys -----------------------------------------------------------------------------------

Action UserActions::pressMapKey() {
  const KeyStroke stroke = keyboardMapStroke(m_dice);
  // Only strokes marked as repeatable may be held, with a chance of 15%.
  const int repeats = stroke.mayRepeat && m_dice.chance(0.15) ? m_dice.between(1, 10) : 0;
  key(stroke.key, stroke.modifiers, repeats);
  return {"map key", describe(stroke) + (repeats > 0 ? " held" : "")};
}

Action UserActions::pressRandomKey() {
  const KeyStroke stroke = randomStroke(m_dice);
  key(stroke.key, stroke.modifiers, m_dice.chance(0.05) ? m_dice.between(1, 5) : 0);
  return {"random key", describe(stroke)};
}

void UserActions::typeText(const std::string& keys) {
  for (const char character : keys) {
    // Upper-casing turns a letter into its Qt key code, as for letters the codes equal the
    // upper-case character ('f' becomes Qt::Key_F); the key's text is lower case again, since no
    // Shift is given.
    key(QChar(character).toUpper().unicode(), Qt::NoModifier, 0);
  }
}

// --- Register tool --------------------------------------------------------------------------

bool UserActions::registerToolShown() const {
  const auto* grid = m_window.findChild<QTableWidget*>(QStringLiteral("RegGrid"));
  return grid != nullptr && grid->isVisible();
}

Action UserActions::useRegisterTool() {
  auto* grid = m_window.findChild<QTableWidget*>(QStringLiteral("RegGrid"));
  auto* number = m_window.findChild<QLineEdit*>(QStringLiteral("EdIntToHex"));
  // The tool counts as offered only while its grid is visible and both controls exist.
  if (grid == nullptr || number == nullptr || !grid->isVisible()) {
    return nothingOffered("register tool");
  }
  // The values mix valid hex with text that is no hex number, an empty entry and a minus sign.
  static const std::vector<std::string> typed = {"0", "7f", "FF", "100", "g", "1", "a5", "", "-1"};
  // Four gestures with equal chance: select a cell, double-click the current cell, type into the
  // current cell, or type into the number field.
  switch (m_dice.below(4)) {
    case 0: {
      const QRect cell = grid->visualRect(grid->model()->index(
          m_dice.between(0, grid->rowCount() - 1), m_dice.between(0, grid->columnCount() - 1)));
      input::click(*grid->viewport(), cell.center());
      return {"register tool", "select a cell"};
    }
    case 1: {
      const QRect cell = grid->visualRect(grid->currentIndex());
      input::doubleClick(*grid->viewport(), cell.center());
      return {"register tool", "double click on the selected cell"};
    }
    case 2: {
      input::click(*grid->viewport(), grid->visualRect(grid->currentIndex()).center());
      const std::string& value = m_dice.pick(typed);
      typeText(value);
      // Four times in five the typed cell is committed with Enter, otherwise cancelled with
      // Escape.
      key(m_dice.chance(0.8) ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier, 0);
      return {"register tool", "type \"" + value + "\" in a cell"};
    }
    default: {
      // Text typed into EdIntToHex ends without Enter.
      input::click(*number, number->rect().center());
      const std::string& value = m_dice.pick(typed);
      typeText(value);
      return {"register tool", "type \"" + value + "\" in EdIntToHex"};
    }
  }
}

// --- Impatience -----------------------------------------------------------------------------

Action UserActions::impatientInput() {
  // Each of the five gestures sends its input and returns without waiting for the window.
  switch (m_dice.below(5)) {
    case 0:
      return switchPage();
    case 1:
      return clickChannelButton();
    case 2:
      return pressMapKey();
    case 3:
      return pressRandomKey();
    default:
      return clickButton();
  }
}

}  // namespace korvel2::monkey
