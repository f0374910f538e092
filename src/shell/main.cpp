// Program entry: the program's clock, one instance at a time, the application object, the
// command line, the protocol trace, the main window, the event loop. The program ends with exit
// code 0, except when the trace file it was asked for cannot be written (1, and no window).

#include <QCoreApplication>
#include <cstdio>
#include <exception>
#include <memory>

#include "application.h"
#include "link/clock.h"
#include "link_services.h"
#include "main_form.h"
#include "single_instance.h"
#include "start_options.h"

int main(int argc, char** argv) {
  // Made first: the protocol trace counts its milliseconds from the program's start.
  auto clock = std::make_unique<korvel2::link::SystemClock>();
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
  std::unique_ptr<korvel2::link::ReportObserver> trace;
  if (options.traceFile) {
    try {
      trace = korvel2::openProtocolTrace(*options.traceFile, *clock);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "korvel2: %s\n", error.what());
      return 1;
    }
  }
  try {
    korvel2::LinkServices services =
        options.virtualBox
            ? korvel2::virtualBoxLinkServices(std::move(clock), options.virtualBoxTiming,
                                              options.virtualBoxFaults)
            : korvel2::hardwareLinkServices(std::move(clock));
    if (trace) {
      services.reportObservers.push_back(std::move(trace));
    }
    auto window = std::make_unique<korvel2::TMainForm>(QCoreApplication::applicationDirPath(),
                                                       std::move(services));
    if (options.registerTool) {
      window->showRegisterTool();
    }
    window->show();
    application.exec();
  } catch (...) {
    korvel2::showException(std::current_exception());
  }
  return 0;
}
