// Program entry: one instance at a time, the application object, the main window, the event
// loop. The program ends with exit code 0 in every case.

#include <QCoreApplication>

#include "application.h"
#include "main_form.h"
#include "single_instance.h"

int main(int argc, char** argv) {
  korvel2::SingleInstanceGuard guard;
  if (!guard.acquire()) {
    return 0;  // another instance runs; it is left undisturbed
  }
  korvel2::Application application(argc, argv);
  try {
    korvel2::TMainForm window(QCoreApplication::applicationDirPath());
    window.show();
    application.exec();
  } catch (...) {
    korvel2::showException(std::current_exception());
  }
  return 0;
}
