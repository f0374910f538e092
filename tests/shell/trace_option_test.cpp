// The protocol trace from the command line: the option, the program refusing a file it cannot
// write, and the window's link writing the trace.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <optional>

#include "link_services.h"
#include "shell_test_support.h"
#include "start_options.h"

namespace korvel2::testing {
namespace {

TEST(TraceOptionTest, TraceTakesAFileName) {
  const StartOptions traced =
      parseStartOptions({"korvel2", "--virtual-box", "--trace", "/tmp/box.trace"});
  EXPECT_TRUE(traced.message.isEmpty());
  EXPECT_TRUE(traced.virtualBox);
  EXPECT_EQ(traced.traceFile, std::optional<QString>("/tmp/box.trace"));
  EXPECT_FALSE(parseStartOptions({"korvel2"}).traceFile.has_value());

  const StartOptions missing = parseStartOptions({"korvel2", "--trace"});
  EXPECT_TRUE(missing.messageIsError);
  EXPECT_TRUE(missing.message.contains("--trace")) << missing.message.toStdString();

  EXPECT_TRUE(parseStartOptions({"korvel2", "--help"}).message.contains("--trace <FILE>"));
}

// The real program, from a folder of its own: a trace file it cannot write ends it at once with
// a message and a non-zero exit code, before any window (which would write its language
// settings into the folder).
TEST(TraceOptionTest, AnUnwritableTraceFileEndsTheProgramBeforeTheWindow) {
  QTemporaryDir programDir;
  QTemporaryDir tempDir;
  const QString program = programDir.filePath("korvel2");
  ASSERT_TRUE(QFile::copy(KORVEL2_PROGRAM, program));
  const QString traceFile = tempDir.filePath("no-such-folder/box.trace");

  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("TMPDIR", tempDir.path());
  process.setProcessEnvironment(environment);
  process.start(program, {"--virtual-box", "--trace", traceFile});
  ASSERT_TRUE(process.waitForFinished(30000));

  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_NE(process.exitCode(), 0);
  const QString error = QString::fromLocal8Bit(process.readAllStandardError());
  EXPECT_TRUE(error.contains(traceFile)) << error.toStdString();
  EXPECT_TRUE(error.contains("No such file or directory")) << error.toStdString();
  EXPECT_FALSE(QFile::exists(programDir.filePath("System.ini")));
}

// What `korvel2 --virtual-box --trace FILE` writes for Connect and a channel switch: the version
// and information requests with their replies, then the 85 reports of the warp-table transfer,
// each with its acknowledgement.
TEST(TraceOptionTest, ConnectAndAChannelSwitchLeaveTheirReportsInTheTrace) {
  ProgramFolder folder;
  const QString traceFile = folder.filePath("box.trace");
  LinkServices services = virtualBoxLinkServices();
  services.reportObservers.push_back(openProtocolTrace(traceFile, *services.clock));
  TMainForm window(folder.path(), std::move(services));
  // The first device-list change has been handled once the edge-blend pages show again.
  ASSERT_TRUE(waitFor([&] {
    return control<QTabWidget>(window, "PCMain").isTabVisible(TMainForm::kEdgeBlend1Page);
  }));
  control<QPushButton>(window, "LinkBtn").click();
  ASSERT_TRUE(waitFor([&] { return window.ChannelMask() == 0b1111; }));
  control<QAbstractButton>(window, "BtnCh2").click();
  ASSERT_TRUE(waitFor([&] { return !window.deviceLink().TransferBusy(); }));

  QFile file(traceFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  const QRegularExpression form("^([0-9]+) ([<>]) ([0-9a-f]{1026})$");
  QStringList commands;  // direction and the 32-bit word as it sits in the report, e.g. ">01000000"
  for (const QString& line : QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
    const QRegularExpressionMatch match = form.match(line);
    ASSERT_TRUE(match.hasMatch()) << line.left(40).toStdString();
    commands << match.captured(2) + match.captured(3).mid(10, 8);
  }
  // The version reply may be read before the information request goes out: only the order
  // of each request before its reply is fixed.
  ASSERT_GE(commands.size(), 4);
  const QStringList first = commands.mid(0, 4);
  for (const char* word : {"01000000", "02000000"}) {
    const qsizetype request = first.indexOf(QString(">") + word);
    ASSERT_GE(request, 0) << word;
    EXPECT_GT(first.indexOf(QString("<") + word), request) << word;
  }
  // Each warp-table report goes out after the reply to the one before it.
  QString warpTransfer;
  for (const QString& command : commands) {
    const QString word = command.mid(1);
    if (word == "01100000" || word == "02100000" || word == "03100000") {
      warpTransfer += command[0];
    }
  }
  EXPECT_EQ(warpTransfer, QString("><").repeated(85));
  EXPECT_EQ(commands.count(">03100000"), 1);
}

}  // namespace
}  // namespace korvel2::testing
