#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs copies of the real program from a folder of their own, with a temporary folder of
// their own so the instance lock is private to the test.
class ProgramRun {
 public:
  ProgramRun() {
    const QString program = m_programDir.filePath("korvel2");
    EXPECT_TRUE(QFile::copy(KORVEL2_PROGRAM, program));
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert("QT_QPA_PLATFORM", "offscreen");
    m_environment.insert("TMPDIR", m_tempDir.path());
  }

  std::unique_ptr<QProcess> start() {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(m_environment);
    process->setProgram(m_programDir.filePath("korvel2"));
    process->start();
    EXPECT_TRUE(process->waitForStarted());
    return process;
  }

  // Waits until the window of a started instance has been created (it writes the language
  // settings next to the program).
  bool waitForWindow() const {
    return QTest::qWaitFor([this] { return QFile::exists(m_programDir.filePath("System.ini")); },
                           30000);
  }

 private:
  QTemporaryDir m_programDir;
  QTemporaryDir m_tempDir;
  QProcessEnvironment m_environment;
};

TEST(SingleInstanceTest, ASecondStartEndsAtOnceWhileTheFirstRuns) {
  ProgramRun run;
  auto first = run.start();
  ASSERT_TRUE(run.waitForWindow());

  auto second = run.start();
  ASSERT_TRUE(second->waitForFinished(30000));
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_EQ(first->state(), QProcess::Running);

  // The lock of an instance that died is taken over by the next start.
  first->kill();
  ASSERT_TRUE(first->waitForFinished());
  auto third = run.start();
  EXPECT_FALSE(third->waitForFinished(2000)) << "the next start must keep running";
  third->kill();
  third->waitForFinished();
}

}  // namespace
