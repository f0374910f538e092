#include "application.h"

#include <QMessageBox>

#include "program_icon.h"

namespace korvel2 {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Korvel2"));
  setWindowIcon(programIcon());
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    showException(std::current_exception());
    return true;
  }
}

void showException(std::exception_ptr error) {
  QString message;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& exception) {
    message = QString::fromUtf8(exception.what());
  } catch (...) {
    // An exception without a message of its own is shown with an empty message.
  }
  QMessageBox::critical(QApplication::activeWindow(), QCoreApplication::applicationName(), message);
}

}  // namespace korvel2
