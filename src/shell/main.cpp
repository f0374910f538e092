// Program entry: the program's clock, the application object, the command line, the protocol
// trace, one window per user, the settings folders, the main window, the event loop.
//
// Exit codes: 0 when the window was closed, the program was stopped by SIGTERM or SIGINT, the
// help or the version was printed, or another instance of the user's runs (it is asked to show
// its window); 1 when the trace file asked for cannot be written; 2 on a usage error.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "application.h"
#include "dark_palette.h"
#include "job/session_store.h"
#include "link/clock.h"
#include "link_services.h"
#include "main_form.h"
#include "settings_paths.h"
#include "single_instance.h"
#include "start_options.h"
#include "stop_signals.h"

namespace {

constexpr int kUsageError = 2;

std::filesystem::path toPath(const QString& folder) {
  return std::filesystem::path(QFile::encodeName(folder).toStdString());
}

void logProblem(std::string_view line) {
  std::fprintf(stderr, "korvel2: %.*s\n", static_cast<int>(line.size()), line.data());
}

// The user's settings folders for the program in `programFolder`, from the environment.
korvel2::SettingsPaths settingsPathsFromEnvironment(const QString& programFolder,
                                                    const QProcessEnvironment& environment) {
  std::optional<std::string> xdgConfigHome;
  if (environment.contains(QStringLiteral("XDG_CONFIG_HOME"))) {
    xdgConfigHome =
        QFile::encodeName(environment.value(QStringLiteral("XDG_CONFIG_HOME"))).toStdString();
  }
  korvel2::SettingsPaths paths =
      korvel2::userSettingsPaths(toPath(programFolder), xdgConfigHome, toPath(QDir::homePath()));
  const QByteArray stateHome =
      QFile::encodeName(environment.value(QStringLiteral("XDG_STATE_HOME")));
  const QByteArray home = QFile::encodeName(QDir::homePath());
  paths.sessionFolder = korvel2::job::SessionStore::defaultFolder(
      environment.contains(QStringLiteral("XDG_STATE_HOME")) ? stateHome.constData() : nullptr,
      home.constData());
  return paths;
}

// Whether `argument` is one of the window system's own options, which the application object
// takes off the command line before the program reads it ("-platform offscreen", "-style …").
bool isWindowSystemOption(const char* argument) {
  static constexpr std::array<std::string_view, 16> kOptions{
      "platform",        "platformpluginpath",
      "platformtheme",   "plugin",
      "qwindowgeometry", "qwindowicon",
      "qwindowtitle",    "reverse",
      "session",         "display",
      "geometry",        "style",
      "stylesheet",      "widgetcount",
      "nograb",          "dograb"};
  std::string_view name(argument);
  if (!name.starts_with('-')) {
    return false;
  }
  name.remove_prefix(name.starts_with("--") ? 2 : 1);
  name = name.substr(0, name.find('='));
  return std::find(kOptions.begin(), kOptions.end(), name) != kOptions.end();
}

// The command line's answer when it needs no window: the help, the version, or why it is
// refused. Read before the window system is opened, so that these work without a display.
std::optional<korvel2::StartOptions> answerWithoutWindow(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (isWindowSystemOption(argv[i])) {
      return std::nullopt;  // only the application object reads these: decided after it
    }
  }
  int count = argc;
  const QCoreApplication commandLine(count, argv);  // gives the parser the program's name
  korvel2::StartOptions options = korvel2::parseStartOptions(QCoreApplication::arguments());
  if (options.message.isEmpty()) {
    return std::nullopt;
  }
  return options;
}

void bringToFront(QWidget& window) {
  window.showNormal();
  window.raise();
  window.activateWindow();
}

}  // namespace

int main(int argc, char** argv) {
  // Made first: the protocol trace counts its milliseconds from the program's start.
  auto clock = std::make_unique<korvel2::link::SystemClock>();
  if (const auto answer = answerWithoutWindow(argc, argv)) {
    std::fputs(qPrintable(answer->message), answer->messageIsError ? stderr : stdout);
    return answer->messageIsError ? kUsageError : 0;
  }
  korvel2::Application application(argc, argv);
  const korvel2::StartOptions options = korvel2::parseStartOptions(application.arguments());
  if (!options.message.isEmpty()) {
    std::fputs(qPrintable(options.message), options.messageIsError ? stderr : stdout);
    return options.messageIsError ? kUsageError : 0;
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

  const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  QString runtimeProblem;
  const QString runtimeFolder =
      korvel2::SingleInstance::runtimeFolder(environment, &runtimeProblem);
  std::unique_ptr<korvel2::SingleInstance> instance;
  if (runtimeFolder.isEmpty()) {
    // Better a second window than none: the user's own folder is in someone else's hands.
    logProblem(
        qPrintable(runtimeProblem + QStringLiteral("; starting without the one-window check")));
  } else {
    instance = std::make_unique<korvel2::SingleInstance>(runtimeFolder, options.serial);
    if (!instance->acquire()) {
      std::fputs(instance->askRunningInstanceToShow()
                     ? "korvel2: already running; its window was brought to the front\n"
                     : "korvel2: already running\n",
                 stderr);
      return 0;
    }
  }

  const QString programFolder = QCoreApplication::applicationDirPath();
  const korvel2::SettingsPaths settings = settingsPathsFromEnvironment(programFolder, environment);
  korvel2::prepareConfigFolder(settings, toPath(programFolder), logProblem);

  try {
    korvel2::LinkServices services =
        options.virtualBox
            ? korvel2::virtualBoxLinkServices(std::move(clock), options.virtualBoxTiming,
                                              options.virtualBoxFaults, options.virtualBoxCount)
            : korvel2::hardwareLinkServices(std::move(clock));
    services.heldSerial = options.serial.toStdString();
    if (trace) {
      services.reportObservers.push_back(std::move(trace));
    }
    if (options.darkPalette) {
      application.setPalette(korvel2::darkPalette());
    }
    auto window = std::make_unique<korvel2::TMainForm>(settings, std::move(services));
    // The program asks before closing or Disconnect let go of work that is in no job file.
    window->setAsksBeforeDiscarding(true);
    if (options.registerTool) {
      window->showRegisterTool();
    }
    if (instance) {
      QObject::connect(instance.get(), &korvel2::SingleInstance::showRequested, window.get(),
                       [&window] { bringToFront(*window); });
    }
    // SIGTERM and SIGINT end the program as closing the window does: a connected box is let go
    // as Disconnect does it, and the window's link waits for its last reports when it goes.
    korvel2::StopSignals stopSignals;
    QObject::connect(&stopSignals, &korvel2::StopSignals::stopRequested, window.get(), [&window] {
      window->closeWithoutAsking();
      QCoreApplication::quit();
    });
    window->show();
    application.exec();
  } catch (...) {
    korvel2::showException(std::current_exception());
  }
  return 0;
}
