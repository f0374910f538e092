#include "start_options.h"

#include <QCommandLineParser>

#include "korvel2/version.h"

namespace korvel2 {

StartOptions parseStartOptions(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Adjusts the four outputs of a Tavrix box: warp, edge blend, colour, "
                     "uniformity and video wall."));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption virtualBox(
      QStringLiteral("virtual-box"),
      QStringLiteral("Offer a virtual box (four 1920x1080 channels with edge blending) "
                     "instead of looking for one on USB."));
  parser.addOption(virtualBox);
  const QCommandLineOption trace(
      QStringLiteral("trace"),
      QStringLiteral("Append every report written to the box and every report received from it "
                     "to FILE, one line each: the milliseconds since the program started, > for "
                     "written or < for received, and the report's 513 bytes in hex."),
      QStringLiteral("FILE"));
  parser.addOption(trace);
  const QCommandLineOption registerTool(
      QStringLiteral("register-tool"),
      QStringLiteral("Show the register tool (\"Velta Reg\"), the service page that reads and "
                     "writes the box's chip registers directly."));
  parser.addOption(registerTool);
  const QCommandLineOption version(QStringLiteral("version"),
                                   QStringLiteral("Print the program's version and exit."));
  parser.addOption(version);

  StartOptions options;
  if (!parser.parse(arguments)) {
    options.message = parser.errorText() + QStringLiteral("\n\n") + parser.helpText();
    options.messageIsError = true;
  } else if (!parser.positionalArguments().isEmpty()) {
    options.message = QStringLiteral("Unexpected argument: %1\n\n")
                          .arg(parser.positionalArguments().constFirst()) +
                      parser.helpText();
    options.messageIsError = true;
  } else if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
    options.message = parser.helpText();
  } else if (parser.isSet(version)) {
    options.message = QStringLiteral("korvel2 " KORVEL2_VERSION "\n");
  } else {
    options.virtualBox = parser.isSet(virtualBox);
    options.registerTool = parser.isSet(registerTool);
    if (parser.isSet(trace)) {
      options.traceFile = parser.value(trace);
    }
  }
  return options;
}

}  // namespace korvel2
