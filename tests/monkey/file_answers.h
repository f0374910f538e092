// The settings-file dialogs of a run. Save Setting and Load Setting ask for a file through
// WarpFileDialogs; in a run the answers come from here instead of from Qt's file dialogs: a
// file of the run's folder, Cancel, a folder that does not exist, a file that does not exist,
// or a damaged copy of a saved file. Each answer says what the window must tell the user, which
// the run compares with the warning it finds after the action.
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>

namespace korvel2 {
class TMainForm;
class WarpFileDialogs;
}  // namespace korvel2

namespace korvel2::monkey {

class Dice;

class FileAnswers {
 public:
  // Files go to `folder`, which must exist.
  FileAnswers(const QString& folder, Dice& dice);

  // Dialogs that answer from here, for the window's settings-file buttons.
  std::unique_ptr<WarpFileDialogs> dialogs(const TMainForm& window);

  // Call before each action: the answers of the last one are forgotten.
  void actionStarts();
  // Judges the warning the window showed after the action (none, or its text) against the
  // answers given during it. `boxTrouble`: a fault or an unplug may have stopped a load.
  // Returns a finding, if any.
  std::optional<std::string> judge(const std::optional<QString>& warning, bool boxTrouble) const;
  // Whether `warning` is one of the settings files' messages.
  static bool isFileWarning(const QString& warning);

  QString saveAnswer();
  QString openAnswer(const TMainForm& window);

 private:
  // What the window must say about the last answer.
  enum class Expect {
    Nothing,      // no answer given, or Cancel
    Silence,      // saved or loaded: no message
    SaveFailure,  // "Save Setting: ..."
    LoadRefusal,  // "Load Setting: FILE / why / Nothing was changed."
  };

  QString damagedCopy();

  QString m_folder;
  Dice& m_dice;
  Expect m_expect = Expect::Nothing;
  QString m_answer;
};

}  // namespace korvel2::monkey
