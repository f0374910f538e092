/*
 * Answers the window's settings-file dialogs with dice-drawn files and checks the warning the
 * window shows afterwards. RunFileDialogs forwards each dialog call to FileAnswers. For each
 * answer, FileAnswers draws a file, records it in m_answers with the message it expects, and
 * returns the path. actionStarts empties the list before each action, and judge compares the
 * window's final warning with every answer recorded since. For loads, openAnswer predicts the
 * outcome by running the same warp reader and channel check on the chosen file.
 */
#include "file_answers.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <filesystem>

#include "dice.h"
#include "main_form.h"
#include "warp/warp_file.h"
#include "warp_file_dialogs.h"

namespace korvel2::monkey {

namespace {

std::filesystem::path pathOf(const QString& file) {
  // Converted through UTF-16, so non-ASCII names reach std::filesystem intact.
  return std::filesystem::path(file.toStdU16String());
}

// Holds references only: it must not outlive the FileAnswers or the window it was built with.
class RunFileDialogs final : public WarpFileDialogs {
 public:
  RunFileDialogs(FileAnswers& answers, const TMainForm& window)
      : m_answers(answers), m_window(window) {}

  QString SaveDialog1() override { return m_answers.saveAnswer(); }
  QString OpenDialog1() override { return m_answers.openAnswer(m_window); }

 private:
  FileAnswers& m_answers;
  const TMainForm& m_window;
};

// Saves overwrite these two names, so later loads may find either, both or neither of them.
const char* const kSavedFiles[] = {"first.twf", "second.twf"};

}  // namespace

FileAnswers::FileAnswers(const QString& folder, Dice& dice) : m_folder(folder), m_dice(dice) {}

std::unique_ptr<WarpFileDialogs> FileAnswers::dialogs(const TMainForm& window) {
  return std::make_unique<RunFileDialogs>(*this, window);
}

void FileAnswers::actionStarts() {
  m_answers.clear();
}

bool FileAnswers::isFileWarning(const QString& warning) {
  // Matched by prefix only, the same two prefixes explains tests.
  return warning.startsWith(QLatin1String("Save Setting:")) ||
         warning.startsWith(QLatin1String("Load Setting:"));
}

QString FileAnswers::saveAnswer() {
  const QDir folder(m_folder);
  Answer answer;
  // 70% save to a run file, 15% Cancel, 15% a path inside a folder that does not exist.
  switch (m_dice.weighted({70, 15, 15})) {
    case 0:
      answer.file = folder.filePath(QString::fromLatin1(kSavedFiles[m_dice.below(2)]));
      answer.expect = Expect::Silence;
      break;
    case 1:
      answer.expect = Expect::Nothing;
      break;
    default:
      answer.file = folder.filePath(QStringLiteral("no such folder/settings.twf"));
      answer.expect = Expect::SaveFailure;
      break;
  }
  m_answers.push_back(answer);
  return answer.file;
}

QString FileAnswers::openAnswer(const TMainForm& window) {
  const QDir folder(m_folder);
  Answer answer;
  answer.load = true;
  switch (m_dice.weighted({60, 10, 10, 20})) {
    case 0:
      answer.file = folder.filePath(QString::fromLatin1(kSavedFiles[m_dice.below(2)]));
      break;
    case 1:
      // Cancel returns an empty path straight away: there is no file to read, so the reader check
      // below is skipped.
      answer.expect = Expect::Nothing;
      m_answers.push_back(answer);
      return answer.file;
    case 2:
      // What the window should say about this file comes from the reader check below, not from an
      // assumption.
      answer.file = folder.filePath(QStringLiteral("never saved.twf"));
      break;
    default:
      answer.file = damagedCopy();
      break;
  }
  // The window must refuse what its own reader refuses, and load the rest without a word.
  const warp::WarpResult<warp::WarpFileContents> contents =
      warp::readWarpFile(pathOf(answer.file));
  // Both steps must pass: the file must read, and it must fit the window's model and channel mask
  // as they are when the dialog is answered.
  const bool usable =
      contents.ok() &&
      warp::checkWarpFileForChannels(window.warpModel(), contents.value(), window.ChannelMask()).ok();
  answer.expect = usable ? Expect::Silence : Expect::LoadRefusal;
  m_answers.push_back(answer);
  return answer.file;
}

QString FileAnswers::damagedCopy() {
  QFile saved(QDir(m_folder).filePath(QString::fromLatin1(kSavedFiles[m_dice.below(2)])));
  // A saved file that is missing or cannot be opened gives empty bytes.
  QByteArray bytes = saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
  // An empty file, and 20% of the others, becomes 0..10000 zero bytes.
  if (bytes.isEmpty() || m_dice.chance(0.2)) {
    bytes = QByteArray(m_dice.between(0, 10000), '\0');
  }
  switch (m_dice.below(3)) {
    case 0:
      // Cuts to 0..size bytes. At full size the file is left whole, and openAnswer's check then
      // expects silence.
      bytes.truncate(m_dice.below(static_cast<int>(bytes.size()) + 1));
      break;
    case 1:
      bytes.append(QByteArray(m_dice.between(1, 64), static_cast<char>(m_dice.below(256))));
      break;
    default:
      // Changes 1..8 random positions, and stops early when there are no bytes.
      for (int flip = m_dice.between(1, 8); flip > 0 && !bytes.isEmpty(); --flip) {
        bytes[m_dice.below(static_cast<int>(bytes.size()))] = static_cast<char>(m_dice.below(256));
      }
      break;
  }
  // Always the same name, overwritten each time. The path is returned even if the write fails, and
  // openAnswer's reader check decides what that means.
  const QString file = QDir(m_folder).filePath(QStringLiteral("damaged.twf"));
  QFile damaged(file);
  if (damaged.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    damaged.write(bytes);
  }
  return file;
}

bool FileAnswers::Answer::explains(const QString& warning, bool boxTrouble) const {
  const bool saveMessage = warning.startsWith(QLatin1String("Save Setting:"));
  const bool loadMessage = warning.startsWith(QLatin1String("Load Setting:"));
  switch (expect) {
    case Expect::Nothing:
      return false;
    case Expect::Silence:
      // A load the box let down halfway says so.
      return load && boxTrouble && loadMessage;
    case Expect::SaveFailure:
      return saveMessage;
    case Expect::LoadRefusal:
      return loadMessage && warning.contains(QLatin1String("Nothing was changed."));
  }
  return false;
}

std::string FileAnswers::Answer::mismatch(const std::optional<QString>& warning) const {
  const std::string name = file.toStdString();
  const std::string shown =
      warning ? '"' + warning->toStdString() + '"' : std::string("no warning");
  switch (expect) {
    case Expect::Nothing:
      break;
    case Expect::Silence:
      return "the window warned about " + name + ", which it saved or can load: " + shown;
    case Expect::SaveFailure:
      return "saving to " + name + " failed without a word (" + shown + ')';
    case Expect::LoadRefusal:
      return "loading " + name + ", which cannot be loaded, was not refused (" + shown + ')';
  }
  // Reached for Cancel, whose empty file name would say nothing.
  return "a settings-file warning without a settings-file answer: " + shown;
}

std::optional<std::string> FileAnswers::judge(const std::optional<QString>& warning,
                                              bool boxTrouble) const {
  const bool fileWarning = warning && isFileWarning(*warning);
  // The answer whose message would show last: a later message replaces an earlier one in the
  // window's warning box, a Cancel or a silent save leaves it.
  const auto last = std::find_if(m_answers.rbegin(), m_answers.rend(), [](const Answer& answer) {
    return answer.expect == Expect::SaveFailure || answer.expect == Expect::LoadRefusal;
  });
  if (fileWarning) {
    // Any answer of the action that explains the message clears it, not only the last one.
    if (std::any_of(m_answers.begin(), m_answers.end(),
                    [&](const Answer& answer) { return answer.explains(*warning, boxTrouble); })) {
      return std::nullopt;
    }
    if (last != m_answers.rend()) {
      return last->mismatch(warning);
    }
    const auto silent = std::find_if(m_answers.rbegin(), m_answers.rend(), [](const Answer& answer) {
      return answer.expect == Expect::Silence;
    });
    // With no answer calling for a message, the finding names the last silent answer, or else
    // falls back to a default Cancel answer's generic text.
    return silent != m_answers.rend() ? silent->mismatch(warning) : Answer{}.mismatch(warning);
  }
  // No settings-file message shows, yet an answer called for one.
  if (last != m_answers.rend()) {
    return last->mismatch(warning);
  }
  return std::nullopt;
}

}  // namespace korvel2::monkey
