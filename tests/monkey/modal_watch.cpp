/*
 * Dismisses windows that open their own event loop, in the way a user would. The watch filters the
 * Show events of every object in the application and sorts each new top-level window: a progress
 * dialog is only counted, a menu or a modal message box or dialog gets a chain of timed tries, and
 * other non-modal windows are ignored. Each try fires 10 ms after the last and sends a key or
 * click through QTest; after 100 tries the window is hidden and marked stuck. Records pile up
 * until takeDismissed drains them.
 */
#include "modal_watch.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>

#include "dice.h"

namespace korvel2::monkey {

namespace {

using namespace std::chrono_literals;

// A user takes a moment to react; the tries go on for about a second.
constexpr auto kTryInterval = 10ms;
// With the 10 ms interval, 100 tries give the user about one second before the window is closed by
// force.
constexpr int kTries = 100;

// Gives the class name and quoted title, e.g. QDialog "Settings".
std::string describeDialog(const QWidget& dialog) {
  return std::string(dialog.metaObject()->className()) + " \"" +
         dialog.windowTitle().toStdString() + '"';
}

}  // namespace

const char* kindName(ModalWatch::Kind kind) {
  switch (kind) {
    case ModalWatch::Kind::ErrorBox:
      return "error box";
    case ModalWatch::Kind::Question:
      return "question";
    case ModalWatch::Kind::MessageBox:
      return "modal message box";
    case ModalWatch::Kind::Dialog:
      return "modal dialog";
    case ModalWatch::Kind::ContextMenu:
      return "context menu";
  }
  // Reached only for a value outside the enum's named ones.
  return "?";
}

ModalWatch::ModalWatch(Dice& dice) : m_dice(dice) {
  // A filter on the application instance sees events for every object, so each window's Show
  // passes here; the destructor removes it again.
  QCoreApplication::instance()->installEventFilter(this);
}

ModalWatch::~ModalWatch() {
  QCoreApplication::instance()->removeEventFilter(this);
}

std::vector<ModalWatch::Dismissed> ModalWatch::takeDismissed() {
  return std::exchange(m_dismissed, {});
}

bool ModalWatch::eventFilter(QObject* watched, QEvent* event) {
  // Child widgets get Show events too; only top-level windows are judged.
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto& widget = static_cast<QWidget&>(*watched);
    if (widget.isWindow()) {
      watch(widget);
    }
  }
  // The base result is passed on, so the Show is never swallowed.
  return QObject::eventFilter(watched, event);
}

void ModalWatch::watch(QWidget& window) {
  if (qobject_cast<QProgressDialog*>(&window) != nullptr) {
    ++m_progressWindows;  // the load closes it itself; the run checks that it did
    return;
  }
  // Menus are checked before modality, so a menu is dismissed whatever its modality.
  if (qobject_cast<QMenu*>(&window) != nullptr) {
    dismissSoon(&window, {Kind::ContextMenu, {}}, 0);
    return;
  }
  if (window.windowModality() == Qt::NonModal) {
    return;  // the window's warning, the preview, a combo box's list, a tooltip
  }
  if (const auto* box = qobject_cast<QMessageBox*>(&window)) {
    // The icon picks the kind: Critical gives ErrorBox, Question gives Question, any other icon
    // MessageBox.
    const Kind kind = box->icon() == QMessageBox::Critical   ? Kind::ErrorBox
                      : box->icon() == QMessageBox::Question ? Kind::Question
                                                             : Kind::MessageBox;
    dismissSoon(&window, {kind, box->text().toStdString()}, 0);
  } else if (qobject_cast<QDialog*>(&window) != nullptr) {
    dismissSoon(&window, {Kind::Dialog, describeDialog(window)}, 0);
  }
}

// The QPointer turns null if the window is deleted before a timer fires. Each try schedules the
// next one, with attempt counting up from 0.
void ModalWatch::dismissSoon(QPointer<QWidget> window, Dismissed record, int attempt) {
  QTimer::singleShot(kTryInterval, this, [this, window, record, attempt]() mutable {
    if (window == nullptr || !window->isVisible()) {
      m_dismissed.push_back(std::move(record));
      return;
    }
    if (attempt == kTries) {
      // Hidden, not closed: a close can be refused, and hiding a dialog also ends the event
      // loop it runs.
      record.stuck = true;
      window->hide();
      m_dismissed.push_back(std::move(record));
      return;
    }
    tryToDismiss(*window, record, attempt);
    // Checked at once after the try, so a window the input closed is recorded without waiting
    // another interval.
    if (window == nullptr || !window->isVisible()) {
      m_dismissed.push_back(std::move(record));
      return;
    }
    dismissSoon(window, std::move(record), attempt + 1);
  });
}

void ModalWatch::tryToDismiss(QWidget& window, Dismissed& record, int attempt) {
  if (auto* menu = qobject_cast<QMenu*>(&window)) {
    // The first try makes a choice now and then, as the user who opened the menu meant to.
    if (attempt == 0 && m_dice.chance(0.6)) {
      const int steps = m_dice.between(1, 6);
      for (int step = 0; step < steps; ++step) {
        QTest::keyClick(menu, Qt::Key_Down);
      }
      record.text = menu->activeAction() != nullptr
                        ? "chose \"" + menu->activeAction()->text().toStdString() + '"'
                        : "chose nothing";
      QTest::keyClick(menu, Qt::Key_Return);
    } else {
      // A choice made on an earlier try keeps its text when that choice did not close the menu.
      if (record.text.empty()) {
        record.text = "closed";
      }
      QTest::keyClick(menu, Qt::Key_Escape);
    }
    return;
  }
  auto* box = qobject_cast<QMessageBox*>(&window);
  QPushButton* button = box != nullptr ? box->defaultButton() : nullptr;
  // Tries cycle Escape, Enter, click: attempt 0 sends Escape, 1 Enter, 2 clicks the default
  // button, 3 Escape again. Without a default button, every third try sends nothing.
  switch (attempt % 3) {
    case 0:
      QTest::keyClick(&window, Qt::Key_Escape);
      break;
    case 1:
      QTest::keyClick(&window, Qt::Key_Return);
      break;
    default:
      if (button != nullptr) {
        QTest::mouseClick(button, Qt::LeftButton);
      }
      break;
  }
}

}  // namespace korvel2::monkey
