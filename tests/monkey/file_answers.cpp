#include "file_answers.h"

#include <QDir>
#include <QFile>
#include <filesystem>

#include "dice.h"
#include "main_form.h"
#include "warp/warp_file.h"
#include "warp_file_dialogs.h"

namespace korvel2::monkey {

namespace {

std::filesystem::path pathOf(const QString& file) {
  return std::filesystem::path(file.toStdU16String());
}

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

const char* const kSavedFiles[] = {"first.twf", "second.twf"};

}  // namespace

FileAnswers::FileAnswers(const QString& folder, Dice& dice) : m_folder(folder), m_dice(dice) {}

std::unique_ptr<WarpFileDialogs> FileAnswers::dialogs(const TMainForm& window) {
  return std::make_unique<RunFileDialogs>(*this, window);
}

void FileAnswers::actionStarts() {
  m_expect = Expect::Nothing;
  m_answer.clear();
}

bool FileAnswers::isFileWarning(const QString& warning) {
  return warning.startsWith(QLatin1String("Save Setting:")) ||
         warning.startsWith(QLatin1String("Load Setting:"));
}

QString FileAnswers::saveAnswer() {
  const QDir folder(m_folder);
  switch (m_dice.weighted({70, 15, 15})) {
    case 0:
      m_answer = folder.filePath(QString::fromLatin1(kSavedFiles[m_dice.below(2)]));
      m_expect = Expect::Silence;
      break;
    case 1:
      m_answer.clear();
      m_expect = Expect::Nothing;
      break;
    default:
      m_answer = folder.filePath(QStringLiteral("no such folder/settings.twf"));
      m_expect = Expect::SaveFailure;
      break;
  }
  return m_answer;
}

QString FileAnswers::openAnswer(const TMainForm& window) {
  const QDir folder(m_folder);
  switch (m_dice.weighted({60, 10, 10, 20})) {
    case 0:
      m_answer = folder.filePath(QString::fromLatin1(kSavedFiles[m_dice.below(2)]));
      break;
    case 1:
      m_answer.clear();
      m_expect = Expect::Nothing;
      return m_answer;
    case 2:
      m_answer = folder.filePath(QStringLiteral("never saved.twf"));
      break;
    default:
      m_answer = damagedCopy();
      break;
  }
  // The window must refuse what its own reader refuses, and load the rest without a word.
  const warp::WarpResult<warp::WarpFileContents> contents = warp::readWarpFile(pathOf(m_answer));
  const bool usable =
      contents.ok() &&
      warp::checkWarpFileForChannels(window.warpModel(), contents.value(), window.ChannelMask()).ok();
  m_expect = usable ? Expect::Silence : Expect::LoadRefusal;
  return m_answer;
}

QString FileAnswers::damagedCopy() {
  QFile saved(QDir(m_folder).filePath(QString::fromLatin1(kSavedFiles[m_dice.below(2)])));
  QByteArray bytes = saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
  if (bytes.isEmpty() || m_dice.chance(0.2)) {
    bytes = QByteArray(m_dice.between(0, 10000), '\0');
  }
  switch (m_dice.below(3)) {
    case 0:
      bytes.truncate(m_dice.below(static_cast<int>(bytes.size()) + 1));
      break;
    case 1:
      bytes.append(QByteArray(m_dice.between(1, 64), static_cast<char>(m_dice.below(256))));
      break;
    default:
      for (int flip = m_dice.between(1, 8); flip > 0 && !bytes.isEmpty(); --flip) {
        bytes[m_dice.below(static_cast<int>(bytes.size()))] = static_cast<char>(m_dice.below(256));
      }
      break;
  }
  const QString file = QDir(m_folder).filePath(QStringLiteral("damaged.twf"));
  QFile damaged(file);
  if (damaged.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    damaged.write(bytes);
  }
  return file;
}

std::optional<std::string> FileAnswers::judge(const std::optional<QString>& warning,
                                              bool boxTrouble) const {
  const std::string file = m_answer.toStdString();
  const bool fileWarning = warning && isFileWarning(*warning);
  switch (m_expect) {
    case Expect::Nothing:
      break;
    case Expect::Silence:
      // A load the box let down halfway says so; anything else is news.
      if (fileWarning && !(boxTrouble && warning->startsWith(QLatin1String("Load Setting:")))) {
        return "the window warned about " + file + ", which it saved or can load: \"" +
               warning->toStdString() + '"';
      }
      return std::nullopt;
    case Expect::SaveFailure:
      if (!fileWarning || !warning->startsWith(QLatin1String("Save Setting:"))) {
        return "saving to " + file + " failed without a word";
      }
      return std::nullopt;
    case Expect::LoadRefusal:
      if (!fileWarning || !warning->startsWith(QLatin1String("Load Setting:")) ||
          !warning->contains(QLatin1String("Nothing was changed."))) {
        return "loading " + file + ", which cannot be loaded, was not refused (" +
               (warning ? '"' + warning->toStdString() + '"' : std::string("no warning")) + ')';
      }
      return std::nullopt;
  }
  if (fileWarning) {
    return "a settings-file warning without a settings-file answer: \"" + warning->toStdString() +
           '"';
  }
  return std::nullopt;
}

}  // namespace korvel2::monkey
