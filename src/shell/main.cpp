// Program entry: one instance at a time, the application object, the command line, the main
// window, the event loop. The program ends with exit code 0 in every case.

#include <QCoreApplication>
#include <cstdio>
#include <memory>

#include "application.h"
#include "main_form.h"
#include "single_instance.h"
#include "start_options.h"

int main(int argc, char** argv) {
  korvel2::SingleInstanceGuard guard;
  if (!guard.acquire()) {
    return 0;  // another instance runs; it is left undisturbed
  }
  korvel2::Application application(argc, argv);
  const korvel2::StartOptions options = korvel2::parseStartOptions(application.arguments());
  if (!options.message.isEmpty()) {
    std::fputs(qPrintable(options.message), options.messageIsError ? stderr : stdout);
    return 0;
  }
  try {
    auto window = std::make_unique<korvel2::TMainForm>(
        QCoreApplication::applicationDirPath(),
        options.virtualBox ? korvel2::virtualBoxLinkServices() : korvel2::hardwareLinkServices());
    window->show();
    application.exec();
  } catch (...) {
    korvel2::showException(std::current_exception());
  }
  return 0;
}
