#pragma once

#include <QApplication>
#include <exception>

namespace korvel2 {

// The application object. Every event handler of the program runs inside notify(), so this is
// the one place where an exception escaping a handler is caught: it is shown in the standard
// error message box and the program goes on with the next event.
class Application : public QApplication {
  Q_OBJECT

 public:
  Application(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};

// Shows `error` in the standard error message box: the exception's message, or an empty
// message for an exception that carries none.
void showException(std::exception_ptr error);

}  // namespace korvel2
