// korvel2_monkey: drives the real window over the virtual box with a bounded number of random
// user actions and box faults, checking after each (see monkey_run.h and docs/monkey.md).
//
//   korvel2_monkey [--seed N] [--actions N] [--register-tool] [--log-actions]
//                  [--virtual-box-timing instant|usb|MS]
//
// Prints one line per finding as it is first seen and the figures at the end. Exit code 0
// without findings, 1 with findings, 2 for a command line it does not understand.

#include <QCommandLineParser>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>

#include "application.h"
#include "monkey_run.h"

namespace {

// Qt's own messages, counted and shown once each at the end; QTest's note that a widget did not
// accept an event is the normal fate of input the window holds off.
std::map<std::string, int> qtMessages;

void collectQtMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
  if (message.contains(QLatin1String("not accepted by receiving widget"))) {
    return;
  }
  ++qtMessages[message.toStdString()];
}

bool parseNumber(const QString& text, unsigned long long& number) {
  bool ok = false;
  number = text.toULongLong(&ok);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  korvel2::Application application(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Drives the Korvel2 window over a virtual box with random user actions and box faults."));
  parser.addHelpOption();
  const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("The run's seed."),
                                QStringLiteral("N"), QStringLiteral("1"));
  const QCommandLineOption actions(QStringLiteral("actions"),
                                   QStringLiteral("How many actions to run."), QStringLiteral("N"),
                                   QStringLiteral("1000"));
  const QCommandLineOption registerTool(QStringLiteral("register-tool"),
                                        QStringLiteral("Drive the register tool's page too."));
  const QCommandLineOption logActions(QStringLiteral("log-actions"),
                                      QStringLiteral("Print every action as it is done."));
  const QCommandLineOption boxTiming(
      QStringLiteral("virtual-box-timing"),
      QStringLiteral("How fast the virtual box answers: instant (the default), usb (9 ms per "
                     "report each way, as the real box) or a whole number of milliseconds after "
                     "each report. The box moves the run's virtual clock for its pace."),
      QStringLiteral("instant|usb|MS"), QStringLiteral("instant"));
  parser.addOptions({seed, actions, registerTool, logActions, boxTiming});
  if (!parser.parse(application.arguments()) || !parser.positionalArguments().isEmpty()) {
    std::fprintf(stderr, "%s\n%s", qPrintable(parser.errorText()), qPrintable(parser.helpText()));
    return 2;
  }
  if (parser.isSet(QStringLiteral("help"))) {
    std::printf("%s", qPrintable(parser.helpText()));
    return 0;
  }
  korvel2::monkey::RunOptions options;
  unsigned long long number = 0;
  if (!parseNumber(parser.value(seed), number)) {
    std::fprintf(stderr, "--seed takes a number\n");
    return 2;
  }
  options.seed = number;
  if (!parseNumber(parser.value(actions), number) || number > 100000000) {
    std::fprintf(stderr, "--actions takes a number up to 100000000\n");
    return 2;
  }
  options.actions = static_cast<int>(number);
  const auto timing = korvel2::sim::parseVirtualBoxTiming(parser.value(boxTiming).toStdString());
  if (!timing.value) {
    std::fprintf(stderr, "--virtual-box-timing: %s\n", timing.error.c_str());
    return 2;
  }
  options.boxTiming = *timing.value;
  options.registerTool = parser.isSet(registerTool);
  options.logActions = parser.isSet(logActions);

  qInstallMessageHandler(collectQtMessage);
  int findings = 0;
  {
    korvel2::monkey::MonkeyRun run(options, std::cout);
    findings = run.run();
  }
  qInstallMessageHandler(nullptr);
  if (!qtMessages.empty()) {
    std::cout << "Qt messages:\n";
    for (const auto& [message, times] : qtMessages) {
      std::cout << "  " << times << " x " << message << '\n';
    }
  }
  return findings == 0 ? 0 : 1;
}
