// The monkey run's checks must see what they are there to see: controls that disagree with the
// channel, uniformity bars changed behind the user's back, an escaped exception (and the
// register tool's error box that is none), a modal box
// that input cannot reach, and, in a whole run, faults planted in the window.

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "dice.h"
#include "file_answers.h"
#include "modal_watch.h"
#include "monkey_run.h"
#include "shell_test_support.h"
#include "warp/warp_model.h"
#include "window_checks.h"

namespace korvel2::monkey {
namespace {

using testing::ProgramFolder;
using testing::WindowOnBox;

// Throws from a call queued to `receiver`, so the exception escapes a handler the event loop
// runs. Thrown straight from a click's handler it would unwind through Qt's mouse-event
// delivery, which is not exception-safe and leaks the event it was delivering.
void throwFromTheEventLoop(QObject& receiver, const char* message) {
  QMetaObject::invokeMethod(
      &receiver, [message] { throw std::runtime_error(message); }, Qt::QueuedConnection);
}

// Changes a control without running any of its handlers, as a window that forgot to store or
// to show a value would leave it.
template <typename Control>
void quietly(Control& control, const std::function<void(Control&)>& change) {
  const QSignalBlocker quiet(control);
  change(control);
}

TEST(WindowChecksTest, AControlThatDisagreesWithTheChannelIsNamed) {
  struct Case {
    const char* what;
    std::function<void(const WindowOnBox&)> tamper;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"picture slider",
       [](const WindowOnBox& window) {
         quietly<QAbstractSlider>(window.control<QAbstractSlider>("SBEdgeLeft"),
                                  [](QAbstractSlider& slider) { slider.setValue(300); });
       },
       "SBEdgeLeft shows 300, CH 1 stores 0"},
      {"value text",
       [](const WindowOnBox& window) { window.control<QLabel>("STGammaTransVal").setText("9.9"); },
       "STGammaTransVal shows \"9.9\", CH 1 stores \"2.2\""},
      {"grid mode",
       [](const WindowOnBox& window) {
         quietly<QAbstractButton>(window.control<QAbstractButton>("WP5x5Btn"),
                                  [](QAbstractButton& button) { button.setChecked(true); });
       },
       "the grid-mode buttons shows 3, CH 1 stores 0"},
      {"pattern list",
       [](const WindowOnBox& window) {
         quietly<QComboBox>(window.control<QComboBox>("CBPatternSel"),
                            [](QComboBox& list) { list.setCurrentIndex(3); });
       },
       "CBPatternSel shows 3, CH 1 stores 0"},
      {"cursor switch",
       [](const WindowOnBox& window) {
         window.control<QCheckBox>("CBSowCursor").setChecked(false);
       },
       "CBSowCursor shows off, CH 1 stores on"},
      {"channel button",
       [](const WindowOnBox& window) {
         window.control<QAbstractButton>("BtnCh3").setChecked(true);
       },
       "the channel buttons shows 2, CH 1 stores 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFolder folder;
    auto window = folder.openWindow();
    window.connect();
    ASSERT_EQ(controlsOffTheChannel(*window), std::vector<std::string>{});

    c.tamper(window);

    EXPECT_EQ(controlsOffTheChannel(*window), std::vector<std::string>{c.expected});
  }
}

// Disconnecting turns the patterns off and leaves the list alone, as the window is meant to.
TEST(WindowChecksTest, ThePatternListMayKeepItsItemAfterADisconnect) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.connect();
  auto& patterns = window.control<QComboBox>("CBPatternSel");
  QTest::mouseClick(&patterns, Qt::LeftButton);  // the list has the focus now
  QTest::keyClick(&patterns, Qt::Key_Down);
  ASSERT_EQ(window->warpModel().channel(0).PatternIndex, 1);

  window.control<QPushButton>("LinkBtn").click();

  ASSERT_FALSE(window->Connected());
  EXPECT_EQ(patterns.currentIndex(), 1);
  EXPECT_EQ(controlsOffTheChannel(*window), std::vector<std::string>{});
}

// The register tool reports a cell typed without Enter in the error box, as it is meant to; any
// other error box stays a finding.
TEST(WindowChecksTest, OnlyARegisterCellHoldingNoNumberExplainsAConversionError) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.control<QTableWidget>("RegGrid").item(3, 2)->setText("m");
  window.control<QTableWidget>("RegGrid").item(4, 2)->setText("1F");

  EXPECT_TRUE(isRegisterCellConversionError(*window, "'0xm' is not a valid integer value"));
  EXPECT_FALSE(isRegisterCellConversionError(*window, "'0xq' is not a valid integer value"));
  EXPECT_FALSE(isRegisterCellConversionError(*window, "'0x1F' is not a valid integer value"));
  EXPECT_FALSE(isRegisterCellConversionError(*window, "planted: page"));
}

TEST(UniformityBarsWatchTest, TheBarsMayOnlyDifferFromTheNodeAfterTheUsersEdit) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.connect();
  auto& gain = window.control<QSlider>("UniGainValue");
  UniformityBarsWatch watch(*window);

  // The user's edit: the bars differ until the node is applied or another one is loaded.
  watch.actionStarts();
  QTest::keyClick(&gain, Qt::Key_PageUp);
  EXPECT_EQ(watch.actionEnded(false), std::nullopt);
  watch.actionStarts();
  window.switchTo(1);
  EXPECT_EQ(watch.actionEnded(true), std::nullopt);

  // Changed behind the user's back.
  watch.actionStarts();
  quietly<QSlider>(gain, [](QSlider& bar) { bar.setValue(100); });
  EXPECT_EQ(watch.actionEnded(false),
            "the uniformity track bars show gain 100 and offset 0, CH 2 node (0, 0) stores 8191 "
            "and 0 although nobody moved them");

  // Not loaded by a channel switch.
  watch.actionStarts();
  window.switchTo(2);
  quietly<QSlider>(gain, [](QSlider& bar) { bar.setValue(200); });
  EXPECT_EQ(watch.actionEnded(true),
            "the uniformity track bars show gain 200 and offset 0, CH 3 node (0, 0) stores 8191 "
            "and 0 after the window loaded them");
}

// One action may answer the settings-file dialogs more than once (its own click, then an impatient
// one). The window's warning box shows the last message given; a Cancel after a failed save
// leaves the save's message standing, and that message is no finding.
TEST(FileAnswersTest, TheWarningIsJudgedAgainstEveryAnswerOfTheAction) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  Dice dice(11);
  FileAnswers answers(folder.path(), dice);
  QString saved;
  QString opened = QStringLiteral("not asked yet");
  for (int tries = 0; tries < 1000 && !(saved.contains("no such folder") && opened.isEmpty());
       ++tries) {
    answers.actionStarts();
    saved = answers.saveAnswer();
    opened = saved.contains("no such folder") ? answers.openAnswer(*window) : opened;
  }
  ASSERT_TRUE(saved.contains("no such folder") && opened.isEmpty())
      << "the dice never gave a save into a missing folder and then a Cancel";
  const QString saveFailure = QStringLiteral(
      "Save Setting: cannot create the file.\nThe settings were not saved; a file that was there "
      "is unchanged.");

  EXPECT_EQ(answers.judge(saveFailure, false), std::nullopt);
  const std::optional<std::string> silence = answers.judge(std::nullopt, false);
  ASSERT_TRUE(silence.has_value());
  EXPECT_NE(silence->find("failed without a word"), std::string::npos) << *silence;
  EXPECT_TRUE(answers.judge(QStringLiteral("Load Setting: x\nBad.\nNothing was changed."), false))
      << "no answer of the action was a load that could be refused";

  answers.actionStarts();
  EXPECT_EQ(answers.judge(saveFailure, false),
            "a settings-file warning without a settings-file answer: \"" +
                saveFailure.toStdString() + '"');
}

TEST(ModalWatchTest, DismissesWhatOpensAndTellsWhatInputCouldNotReach) {
  Dice dice(7);
  ModalWatch watch(dice);

  // An exception a handler lets escape: the application shows it in an error box. It is
  // thrown from a queued call, which Qt delivers in an exception-safe way.
  QObject receiver;
  throwFromTheEventLoop(receiver, "planted fault");
  QCoreApplication::processEvents();
  std::vector<ModalWatch::Dismissed> dismissed = watch.takeDismissed();
  ASSERT_EQ(dismissed.size(), 1u);
  EXPECT_EQ(dismissed[0].kind, ModalWatch::Kind::ErrorBox);
  EXPECT_EQ(dismissed[0].text, "planted fault");
  EXPECT_FALSE(dismissed[0].stuck);

  QMenu menu;
  menu.addAction(QStringLiteral("Scroll here"));
  menu.exec(QPoint(10, 10));
  dismissed = watch.takeDismissed();
  ASSERT_EQ(dismissed.size(), 1u);
  EXPECT_EQ(dismissed[0].kind, ModalWatch::Kind::ContextMenu);
  EXPECT_FALSE(dismissed[0].stuck);
}

// A whole run over a window with a fault planted in it reports the fault.
TEST(MonkeyRunTest, ARunFindsFaultsPlantedInTheWindow) {
  struct Case {
    const char* what;
    std::function<void(TMainForm&, sim::VirtualBox&)> plant;
    std::string finding;
  };
  const std::vector<Case> cases = {
      {"a page's show handler throws",
       [](TMainForm& window, sim::VirtualBox&) {
         QObject::connect(window.findChild<QTabWidget*>(QStringLiteral("PCMain")),
                          &QTabWidget::currentChanged, &window,
                          [&window] { throwFromTheEventLoop(window, "planted: page"); });
       },
       "an exception escaped a handler: \"planted: page\""},
      {"the step is not stored",
       [](TMainForm& window, sim::VirtualBox&) {
         QObject::disconnect(window.findChild<QSlider*>(QStringLiteral("TBAdjustStep")),
                             &QSlider::valueChanged, nullptr, nullptr);
       },
       "TBAdjustStep shows"},
      {"the box loses replies the run knows nothing of",
       [](TMainForm&, sim::VirtualBox& box) {
         for (std::size_t report = 200; report < 20000; report += 2000) {
           box.faults().dropReplyTo(report);
         }
       },
       "the link waited over a second for an answer no fault held back"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions options;
    options.seed = 3;
    options.actions = 60;
    options.prepare = c.plant;
    std::ostringstream out;
    MonkeyRun run(options, out);

    EXPECT_GT(run.run(), 0);

    EXPECT_NE(out.str().find(c.finding), std::string::npos) << out.str();
  }
}

}  // namespace
}  // namespace korvel2::monkey
