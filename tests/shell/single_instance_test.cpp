// One window per user: the lock and the socket in the user's runtime folder, the real program
// started twice, the command line answering while an instance runs, and SIGTERM ending it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "single_instance.h"

namespace korvel2::testing {
namespace {

// Runs copies of the real program from a folder of their own, with a runtime folder and a
// settings folder of their own, so the lock is private to the test and the user's settings
// stay untouched.
class ProgramRun {
 public:
  ProgramRun() {
    const QString program = m_programDir.filePath("korvel2");
    EXPECT_TRUE(QFile::copy(KORVEL2_PROGRAM, program));
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert("QT_QPA_PLATFORM", "offscreen");
    m_environment.insert("XDG_RUNTIME_DIR", m_runtimeDir.path());
    m_environment.insert("XDG_CONFIG_HOME", m_configDir.path());
  }

  // Runs the program as from a terminal with no window system at all.
  void withoutDisplay() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
      m_environment.remove(name);
    }
  }

  std::unique_ptr<QProcess> start(const QStringList& arguments = {"--virtual-box"},
                                  const QString& runtimeFolder = {}) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = m_environment;
    if (!runtimeFolder.isEmpty()) {
      environment.insert("XDG_RUNTIME_DIR", runtimeFolder);
    }
    process->setProcessEnvironment(environment);
    process->start(m_programDir.filePath("korvel2"), arguments);
    EXPECT_TRUE(process->waitForStarted());
    return process;
  }

  // Waits until the window of a started instance has been created (it writes the language
  // setting into the settings folder).
  bool waitForWindow() const {
    return QTest::qWaitFor(
        [this] { return QFile::exists(m_configDir.filePath("korvel2/System.ini")); }, 30000);
  }

 private:
  QTemporaryDir m_programDir;
  QTemporaryDir m_runtimeDir;
  QTemporaryDir m_configDir;
  QProcessEnvironment m_environment;
};

struct Finished {
  int exitCode = -1;
  QString out;
  QString error;
};

Finished finish(QProcess& process) {
  EXPECT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
          QString::fromLocal8Bit(process.readAllStandardError())};
}

TEST(SingleInstanceTest, ASecondStartShowsTheFirstWindowAndEnds) {
  ProgramRun run;
  auto first = run.start();
  ASSERT_TRUE(run.waitForWindow());

  auto second = run.start();
  const Finished ended = finish(*second);
  EXPECT_EQ(ended.exitCode, 0);
  EXPECT_TRUE(ended.error.contains("already running; its window was brought to the front"))
      << ended.error.toStdString();
  EXPECT_EQ(first->state(), QProcess::Running);

  // The lock of an instance that died is taken over by the next start.
  first->kill();
  ASSERT_TRUE(first->waitForFinished());
  auto third = run.start();
  EXPECT_FALSE(third->waitForFinished(2000)) << "the next start must keep running";

  // SIGTERM ends it in order, with exit code 0.
  third->terminate();
  EXPECT_EQ(finish(*third).exitCode, 0);
}

// Command lines the program answers without opening its window, and the answer.
struct CommandLineCase {
  QStringList arguments;
  int exitCode;
  const char* out;
  const char* error;
};
const CommandLineCase kCommandLineCases[] = {
    {{"--help"}, 0, "--virtual-box", ""},
    {{"--version"}, 0, "korvel2 ", ""},
    {{"--no-such-option"}, 2, "", "Unknown option 'no-such-option'"},
    {{"--virtual-box-timing", "usb"}, 2, "", "need --virtual-box"},
    {{"stray"}, 2, "", "Unexpected argument: stray"},
};

Finished expectAnswer(ProgramRun& run, const CommandLineCase& c) {
  auto process = run.start(c.arguments);
  const Finished ended = finish(*process);
  EXPECT_EQ(ended.exitCode, c.exitCode);
  EXPECT_TRUE(ended.out.contains(c.out)) << ended.out.toStdString();
  EXPECT_TRUE(ended.error.contains(c.error)) << ended.error.toStdString();
  return ended;
}

TEST(SingleInstanceTest, TheCommandLineAnswersWhileAnInstanceRuns) {
  ProgramRun run;
  auto first = run.start();
  ASSERT_TRUE(run.waitForWindow());
  for (const CommandLineCase& c : kCommandLineCases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const Finished ended = expectAnswer(run, c);
    EXPECT_FALSE(ended.error.contains("already running"));
  }
  first->kill();
  first->waitForFinished();
}

// From a terminal without a display the command line still answers; only the window needs one.
TEST(SingleInstanceTest, TheCommandLineAnswersWithoutADisplay) {
  ProgramRun run;
  run.withoutDisplay();
  for (const CommandLineCase& c : kCommandLineCases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    expectAnswer(run, c);
  }
}

// Each user has a runtime folder of their own: an instance in one never stops one in another.
TEST(SingleInstanceTest, InstancesInDifferentRuntimeFoldersBothRun) {
  QTemporaryDir mine;
  QTemporaryDir theirs;
  SingleInstance first(mine.path());
  SingleInstance other(theirs.path());
  EXPECT_TRUE(first.acquire());
  EXPECT_TRUE(other.acquire());
  SingleInstance second(mine.path());
  EXPECT_FALSE(second.acquire());
  EXPECT_TRUE(QFile::exists(QDir(mine.path()).filePath("korvel2.socket")));

  // The real program, too: a second user's start runs beside the first.
  ProgramRun run;
  auto firstProgram = run.start();
  ASSERT_TRUE(run.waitForWindow());
  ASSERT_TRUE(QDir().mkpath(theirs.path() + "/program"));
  auto otherProgram = run.start({"--virtual-box"}, theirs.path() + "/program");
  EXPECT_FALSE(otherProgram->waitForFinished(2000)) << "another user's start must keep running";
  for (QProcess* process : {firstProgram.get(), otherProgram.get()}) {
    process->kill();
    process->waitForFinished();
  }
}

// A window held to one box is one per box: windows of two boxes run side by side, a second
// start for the same box ends, and a serial that is a port path stays one file name.
TEST(SingleInstanceTest, AWindowHeldToABoxLocksOnlyThatBox) {
  QTemporaryDir folder;
  SingleInstance anyBox(folder.path());
  SingleInstance first(folder.path(), "K2VIRTUAL0001");
  SingleInstance second(folder.path(), "K2VIRTUAL0002");
  SingleInstance byPort(folder.path(), "1-2/1.0:x");
  EXPECT_TRUE(anyBox.acquire());
  EXPECT_TRUE(first.acquire());
  EXPECT_TRUE(second.acquire());
  EXPECT_TRUE(byPort.acquire());
  SingleInstance firstAgain(folder.path(), "K2VIRTUAL0001");
  EXPECT_FALSE(firstAgain.acquire());
  EXPECT_EQ(QFileInfo(byPort.lockFilePath()).dir(), QDir(folder.path()));
  EXPECT_NE(byPort.socketPath(), SingleInstance(folder.path(), "1-2%2F1.0:x").socketPath());

  // The real program: the second box's window runs beside the first; the first box's again
  // brings its window to the front and ends.
  ProgramRun run;
  const QStringList boxes = {"--virtual-boxes", "2", "--virtual-box-timing", "instant"};
  auto firstProgram = run.start(boxes + QStringList{"--serial", "K2VIRTUAL0001"});
  ASSERT_TRUE(run.waitForWindow());
  auto secondProgram = run.start(boxes + QStringList{"--serial", "K2VIRTUAL0002"});
  EXPECT_FALSE(secondProgram->waitForFinished(2000)) << "another box's window must keep running";
  auto again = run.start(boxes + QStringList{"--serial", "K2VIRTUAL0001"});
  const Finished ended = finish(*again);
  EXPECT_EQ(ended.exitCode, 0);
  EXPECT_TRUE(ended.error.contains("already running")) << ended.error.toStdString();
  for (QProcess* process : {firstProgram.get(), secondProgram.get()}) {
    process->kill();
    process->waitForFinished();
  }
}

// Without XDG_RUNTIME_DIR the lock goes into a folder of the user's own in the temporary
// folder, private to them; one that another user made there is refused, never used.
TEST(SingleInstanceTest, TheFallbackRuntimeFolderIsPrivateToTheUser) {
  QTemporaryDir temp;
  const std::optional<QByteArray> savedTemp =
      qEnvironmentVariableIsSet("TMPDIR") ? std::optional(qgetenv("TMPDIR")) : std::nullopt;
  qputenv("TMPDIR", QFile::encodeName(temp.path()));
  QProcessEnvironment environment;
  environment.insert("XDG_RUNTIME_DIR", "relative/run");  // not absolute: ignored
  QString problem;
  const QString folder = SingleInstance::runtimeFolder(environment, &problem);
  EXPECT_EQ(folder, QDir(temp.path()).filePath(QString("korvel2-%1").arg(::getuid())));
  struct stat status {};
  ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);

  // Someone else's folder of that name (only root can make one here for the test).
  if (::chown(QFile::encodeName(folder).constData(), ::getuid() + 1, ::getgid()) == 0) {
    EXPECT_TRUE(SingleInstance::runtimeFolder(environment, &problem).isEmpty());
    EXPECT_TRUE(problem.contains("not a folder of this user's")) << problem.toStdString();
  }
  if (savedTemp) {
    qputenv("TMPDIR", *savedTemp);
  } else {
    qunsetenv("TMPDIR");
  }
}

}  // namespace
}  // namespace korvel2::testing
