// The box's log shown to the user: a non-modal tool window beside the main window with the same
// lines as the window's hidden log (TntMemo1), kept up to date while it exists.
#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace korvel2 {

class LogWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSize kSize{520, 300};

  // `mainWindow` is its owner and what it opens beside; `lines` is the log so far.
  LogWindow(QWidget& mainWindow, const QString& lines);

  // One more line at the end; the view follows it when it showed the end already.
  void appendLine(const QString& line);
  // Shows the window, beside the main window the first time.
  void open();
  QPlainTextEdit& view() const { return *m_view; }

 private:

  QWidget& m_mainWindow;
  QPlainTextEdit* m_view = nullptr;
  bool m_placed = false;
};

}  // namespace korvel2
