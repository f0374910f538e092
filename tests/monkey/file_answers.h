// The settings-file dialogs of a run. Save Setting and Load Setting ask for a file through
// WarpFileDialogs; in a run the answers come from here instead of from Qt's file dialogs: a
// file of the run's folder, Cancel, a folder that does not exist, a file that does not exist,
// or a damaged copy of a saved file. Each answer says what the window must tell the user, which
// the run compares with the warning it finds after the action. One action may answer several
// times (the action's click, then impatient clicks while the window is busy), and the window's
// one warning box shows the last message given, so the warning is judged against them all.
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
  // answers given during it: a settings-file message must come from one of them, and without
  // one no answer may have called for one. `boxTrouble`: a fault or an unplug may have stopped
  // a load. Returns a finding, if any.
  std::optional<std::string> judge(const std::optional<QString>& warning, bool boxTrouble) const;
  // Whether `warning` is one of the settings files' messages.
  static bool isFileWarning(const QString& warning);

  QString saveAnswer();
  QString openAnswer(const TMainForm& window);

 private:
  // What the window must say about an answer.
  enum class Expect {
    Nothing,      // Cancel
    Silence,      // saved or loaded: no message
    SaveFailure,  // "Save Setting: ..."
    LoadRefusal,  // "Load Setting: FILE / why / Nothing was changed."
  };

  struct Answer {
    QString file;  // empty for Cancel
    bool load = false;
    Expect expect = Expect::Nothing;

    // Whether this answer explains the settings-file message `warning`.
    bool explains(const QString& warning, bool boxTrouble) const;
    // What is wrong when `warning` (a settings-file message, another warning or none) is not
    // what this answer called for.
    std::string mismatch(const std::optional<QString>& warning) const;
  };

  QString damagedCopy();

  QString m_folder;
  Dice& m_dice;
  std::vector<Answer> m_answers;  // the current action's, in order
};

}  // namespace korvel2::monkey
