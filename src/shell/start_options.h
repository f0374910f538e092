// The program's command line. Without arguments it talks to the Tavrix box on USB.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace korvel2 {

struct StartOptions {
  // `--virtual-box`: offer a virtual box with four channels instead of looking for hardware.
  bool virtualBox = false;
  // `--trace FILE`: append every report written to the box and received from it to FILE.
  std::optional<QString> traceFile;
  // `--register-tool`: show the register tool's page, which is otherwise kept out of reach.
  bool registerTool = false;
  // Not empty when the program prints this instead of starting: the help text, or a usage
  // error followed by the help text.
  QString message;
  bool messageIsError = false;
};

// `arguments` includes the program name first, as main() receives it.
StartOptions parseStartOptions(const QStringList& arguments);

}  // namespace korvel2
