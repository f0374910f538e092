// Keeps dialogs and menus from blocking the run. Whatever opens its own event loop (an error
// box from an exception a handler let escape, any other modal dialog, a context menu) is
// dismissed as a user would: a key or a click on it, through the same input path as every other
// input, so input held off by the window keeps it open. One that cannot be dismissed within a
// second is closed by force and reported as stuck. The watch remembers what it dismissed for
// the run to judge; the window's non-modal warning and the load's progress window are left to
// the run.
#pragma once

#include <QObject>
#include <QPointer>
#include <string>
#include <vector>

class QWidget;

namespace korvel2::monkey {

class Dice;

class ModalWatch : public QObject {
 public:
  enum class Kind {
    ErrorBox,     // the error box an escaped exception opens (QMessageBox::critical)
    Question,     // a question the window asks before it destroys something (a reset, a scale)
    MessageBox,   // any other modal message box
    Dialog,       // any other modal dialog
    ContextMenu,  // a context menu (a scroll bar's, a text field's)
  };

  struct Dismissed {
    Kind kind;
    std::string text;    // the box's text, the dialog's class and title, the menu's choice
    bool stuck = false;  // did not go on the user's input: closed by force
  };

  explicit ModalWatch(Dice& dice);
  ~ModalWatch() override;

  // What was dismissed since the last call.
  std::vector<Dismissed> takeDismissed();
  // How often the load's progress window appeared.
  int progressWindowsSeen() const { return m_progressWindows; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watch(QWidget& window);
  // A try to dismiss `window` with the user's input a moment from now; while it stays open the
  // tries go on, and after the last one it is closed by force. `record` is what is remembered
  // once it is gone.
  void dismissSoon(QPointer<QWidget> window, Dismissed record, int attempt);
  // The user's input for one try: a choice or Escape in a menu, Enter, Escape or a click on
  // the default button in a dialog.
  void tryToDismiss(QWidget& window, Dismissed& record, int attempt);

  Dice& m_dice;
  std::vector<Dismissed> m_dismissed;
  int m_progressWindows = 0;
};

const char* kindName(ModalWatch::Kind kind);

}  // namespace korvel2::monkey
