/*
 * Turns the command line into StartOptions using Qt's QCommandLineParser. Each option is declared
 * on the parser, the arguments are parsed, and the values are checked and copied into the result.
 * A request for help or the version returns only a message. A usage error returns a fresh
 * StartOptions whose message is the error followed by the help text, with messageIsError set. The
 * checks run in a fixed order, so the first problem found is the one reported.
 */
#include "start_options.h"

#include <QCommandLineParser>

#include "korvel2/version.h"
#include "sim/virtual_boxes.h"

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
  const QCommandLineOption virtualBoxes(
      QStringLiteral("virtual-boxes"),
      QStringLiteral("Offer N virtual boxes (1 to %1), with the serial numbers K2VIRTUAL0001, "
                     "K2VIRTUAL0002, ..., instead of looking for boxes on USB.")
          .arg(sim::kMostVirtualBoxes),
      QStringLiteral("N"));
  parser.addOption(virtualBoxes);
  const QCommandLineOption serial(
      QStringLiteral("serial"),
      QStringLiteral("Use only the box with USB serial number S. One window runs per box "
                     "then: starting again with the same S brings that window to the front."),
      QStringLiteral("S"));
  parser.addOption(serial);
  const QCommandLineOption virtualBoxTiming(
      QStringLiteral("virtual-box-timing"),
      QStringLiteral("How fast the virtual box answers: usb (the default) at the pace of the "
                     "real box, 9 ms per report each way on the wire; instant; or a whole number "
                     "of milliseconds after each report."),
      QStringLiteral("instant|usb|MS"));
  parser.addOption(virtualBoxTiming);
  const QCommandLineOption virtualBoxFault(
      QStringLiteral("virtual-box-fault"),
      QStringLiteral("A fault of the virtual box, aimed at the K-th report (from 1) with the "
                     "command word CODE (hexadecimal, such as 3001): late:CODE:K:MS (the reply "
                     "comes MS milliseconds late), drop:CODE:K (no reply) or unplug:CODE:K (the "
                     "box is unplugged when the report arrives). Repeatable."),
      QStringLiteral("FAULT"));
  parser.addOption(virtualBoxFault);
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
  const QCommandLineOption darkPalette(
      QStringLiteral("dark-palette"),
      QStringLiteral("Draw the window in a dark palette (light text on dark grey)."));
  parser.addOption(darkPalette);
  const QCommandLineOption version(QStringLiteral("version"),
                                   QStringLiteral("Print the program's version and exit."));
  parser.addOption(version);

  StartOptions options;
  // Resets everything parsed so far, so a caller that ignores the message still gets only
  // defaults; the returned copy carries the help text after a blank line.
  const auto refuse = [&](const QString& error) {
    options = StartOptions{};  // nothing of a refused command line is used
    options.message = error + QStringLiteral("\n\n") + parser.helpText();
    options.messageIsError = true;
    return options;
  };
  // A parse failure, such as an unknown option or a missing value, is reported with the parser's
  // own error text.
  if (!parser.parse(arguments)) {
    return refuse(parser.errorText());
  }
  if (!parser.positionalArguments().isEmpty()) {
    return refuse(
        QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().constFirst()));
  }
  // Help and version are answered before the option combinations are checked, so `--help
  // --virtual-box-timing 5` prints the help rather than an error; messageIsError stays false.
  if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
    options.message = parser.helpText();
    return options;
  }
  if (parser.isSet(version)) {
    options.message = QStringLiteral("korvel2 " KORVEL2_VERSION "\n");
    return options;
  }
  // `--virtual-box` and `--virtual-boxes` both count as asking for virtual boxes; the timing and
  // fault options are refused without one of them.
  const bool anyVirtualBox = parser.isSet(virtualBox) || parser.isSet(virtualBoxes);
  if (!anyVirtualBox && (parser.isSet(virtualBoxTiming) || parser.isSet(virtualBoxFault))) {
    return refuse(QStringLiteral(
        "--virtual-box-timing and --virtual-box-fault need --virtual-box or --virtual-boxes."));
  }
  if (parser.isSet(virtualBox) && parser.isSet(virtualBoxes)) {
    return refuse(QStringLiteral("--virtual-box and --virtual-boxes do not go together."));
  }
  if (parser.isSet(virtualBoxes)) {
    bool isNumber = false;
    const int count = parser.value(virtualBoxes).toInt(&isNumber);
    // toInt fails on text such as "3x" or "", leaving isNumber false; "0" parses but is below 1.
    // For `--virtual-boxes 3`, count is 3 and passes as long as 3 does not exceed
    // sim::kMostVirtualBoxes.
    if (!isNumber || count < 1 || count > sim::kMostVirtualBoxes) {
      return refuse(QStringLiteral("--virtual-boxes takes a number of boxes from 1 to %1, not "
                                   "\"%2\".")
                        .arg(sim::kMostVirtualBoxes)
                        .arg(parser.value(virtualBoxes)));
    }
    options.virtualBoxCount = count;
  }
  // An option given with an empty value, as in `--serial ""`, is refused rather than taken to mean
  // any box.
  if (parser.isSet(serial)) {
    options.serial = parser.value(serial);
    if (options.serial.isEmpty()) {
      return refuse(QStringLiteral("--serial needs a serial number."));
    }
  }
  // The parser's result holds either a value or an error text; the error is passed on behind the
  // option's name.
  if (parser.isSet(virtualBoxTiming)) {
    const auto timing = sim::parseVirtualBoxTiming(parser.value(virtualBoxTiming).toStdString());
    if (!timing.value) {
      return refuse(QStringLiteral("--virtual-box-timing: ") +
                    QString::fromStdString(timing.error));
    }
    options.virtualBoxTiming = *timing.value;
  }
  // Every `--virtual-box-fault` is parsed and kept in the order given; the first one that does not
  // parse refuses the whole command line.
  for (const QString& text : parser.values(virtualBoxFault)) {
    const auto fault = sim::parseFaultSpec(text.toStdString());
    if (!fault.value) {
      return refuse(QStringLiteral("--virtual-box-fault: ") + QString::fromStdString(fault.error));
    }
    options.virtualBoxFaults.push_back(*fault.value);
  }
  // Set for `--virtual-boxes` as well, with virtualBoxCount carrying the number; `--virtual-box`
  // leaves the count at 1.
  options.virtualBox = anyVirtualBox;
  options.registerTool = parser.isSet(registerTool);
  options.darkPalette = parser.isSet(darkPalette);
  // traceFile stays unset unless `--trace` was given, so an absent option differs from an empty
  // file name.
  if (parser.isSet(trace)) {
    options.traceFile = parser.value(trace);
  }
  return options;
}

}  // namespace korvel2
