// Save Setting and Load Setting through the frame's buttons, against a virtual box. The file
// dialogs are answered by the test.

#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "adjust/uniformity_tables.h"
#include "controllers/settings_file_controller.h"
#include "job/job_file.h"
#include "job_loader.h"
#include "shell_test_support.h"
#include "warp/file_io.h"
#include "warp/warp_file.h"
#include "warp/warp_file_format.h"
#include "warp/warp_model.h"
#include "warp_file_dialogs.h"

namespace korvel2::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kApplyWarpTable = 0x1003;

// Answers every dialog with the same file, and counts the questions.
class AnsweredDialogs : public WarpFileDialogs {
 public:
  AnsweredDialogs(QString file, std::shared_ptr<int> asked)
      : m_file(std::move(file)), m_asked(std::move(asked)) {}
  QString SaveDialog1() override {
    ++*m_asked;
    return m_file;
  }
  QString OpenDialog1() override {
    ++*m_asked;
    return m_file;
  }

 private:
  QString m_file;
  std::shared_ptr<int> m_asked;
};

// Makes the window's file dialogs answer `file`; returns the count of dialogs shown.
std::shared_ptr<int> answerDialogsWith(const WindowOnBox& window, const QString& file) {
  auto asked = std::make_shared<int>(0);
  window->controller<SettingsFileController>()->setDialogs(
      std::make_unique<AnsweredDialogs>(file, asked));
  return asked;
}

std::filesystem::path pathOf(const QString& file) {
  return std::filesystem::path(file.toStdString());
}

// A warp of the four channels at 1920 x 1080, each in a mode of its own with a point or a
// corner moved, as a model that can build each channel's tables.
warp::WarpModel fourChannelWarp() {
  warp::WarpModel model;
  for (int channel = 0; channel < 4; ++channel) {
    EXPECT_TRUE(model.SetOutputResolution(channel, 1920, 1080).ok());
  }
  model.channel(0).WarpCornerOffset[3] = {-40, -24};
  model.SetGridMode(1, 1);
  model.channel(1).GridOffset[8][8] = {64, 0};
  model.SetGridMode(2, 3);
  model.channel(2).GridOffset[4][12] = {-20, 30};
  model.SetGridMode(3, 6);
  model.channel(3).GridOffset[5][5] = {7, -9};
  for (int channel = 0; channel < 4; ++channel) {
    model.RenewGrid(channel);
  }
  return model;
}

struct Tables {
  link::WarpTable x;
  link::WarpTable y;
};

Tables builtTables(warp::WarpModel model, int channel) {
  EXPECT_TRUE(model.BuildWarpTables(channel).ok());
  return {model.XTable, model.YTable};
}

void expectBoxHolds(const WindowOnBox& window, int channel, const Tables& expected) {
  window.box->inspect([&](const box::BoxProtocol& box) {
    const box::ChannelState& state = box.channel(channel);
    ASSERT_TRUE(state.appliedX && state.appliedY) << "no tables on CH " << channel + 1;
    EXPECT_TRUE(*state.appliedX == expected.x) << "XTable of CH " << channel + 1;
    EXPECT_TRUE(*state.appliedY == expected.y) << "YTable of CH " << channel + 1;
  });
}

QString warningText(const WindowOnBox& window) {
  const auto boxes = window->findChildren<QMessageBox*>();
  if (boxes.size() != 1 || !boxes.front()->isVisible()) {
    return QStringLiteral("(%1 message boxes)").arg(boxes.size());
  }
  return boxes.front()->text();
}

// While a load runs, a second Load Setting is refused with a message and a channel button
// clicked meanwhile waits its turn: the switch follows the load's transfers, none interleaves.
TEST(SettingsFileTest, ALoadStreamsEachChannelAndAChannelClickedMeanwhileFollowsIt) {
  ProgramFolder folder;
  const QString file = folder.filePath("four.twf");
  const warp::WarpModel stored = fourChannelWarp();
  ASSERT_TRUE(warp::saveWarpFile(stored, pathOf(file)).ok());
  auto window = folder.openWindow();
  window.connect();
  window.switchTo(1);
  const auto asked = answerDialogsWith(window, file);
  window.clearReceived();

  // What the user sees and does meanwhile: the progress counts the channels; at the first
  // channel the user clicks CH 4 and Load Setting.
  QStringList progress;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (auto* dialog = window->findChild<QProgressDialog*>("LoadSettingProgress");
        dialog != nullptr && dialog->isVisible() && !progress.contains(dialog->labelText())) {
      progress << dialog->labelText();
      if (progress.size() == 1) {
        QTest::mouseClick(&window.control<QWidget>("BtnCh4"), Qt::LeftButton);
        QTest::mouseClick(&window.control<QWidget>("TntButton2"), Qt::LeftButton);
      }
    }
  });
  watcher.start(0);
  window.control<QPushButton>("TntButton2").click();
  ASSERT_TRUE(waitFor([&] { return !window->controller<SettingsFileController>()->loading(); }));
  window.settleLink();
  watcher.stop();

  EXPECT_EQ(*asked, 1) << "the refused load asks for no file";
  EXPECT_EQ(progress, QStringList({"Sending CH 1 to the box (channel 1 of 4)",
                                   "Sending CH 2 to the box (channel 2 of 4)",
                                   "Sending CH 3 to the box (channel 3 of 4)",
                                   "Sending CH 4 to the box (channel 4 of 4)"}));
  std::vector<int> applied;
  for (const sim::ReceivedReport& report : window.received(kApplyWarpTable)) {
    applied.push_back(report.bytes[link::offset::kChannel]);
  }
  EXPECT_EQ(applied, (std::vector{0, 1, 2, 3, 3})) << "the load's four, then the switch's";
  const auto reports = window.allReceived();
  ASSERT_EQ(reports.size(), 4u * 85u + 1u + 85u) << "the tables, then the switch";
  EXPECT_EQ(reports[4 * 85].commandWord(), 0x0003u);
  EXPECT_EQ(reports[4 * 85].bytes[link::offset::kChannel], 3);
  for (int channel = 0; channel < 4; ++channel) {
    expectBoxHolds(window, channel, builtTables(stored, channel));
  }
  EXPECT_EQ(window->CurrentChannel(), 3);
  EXPECT_EQ(window.control<QButtonGroup>("GridModeButtons").checkedId(), 6);
  warp::WarpModel built = stored;
  ASSERT_TRUE(built.BuildWarpTables(3).ok());
  EXPECT_EQ(window->warpModel().FinalGrid, built.channel(3).GridPos) << "the preview's grid";
  EXPECT_EQ(warningText(window),
            "Load Setting: a file is still being sent to the box. Try again when it is done.");
}

// Loads `file` through Load Setting and waits until the load is over.
void loadSetting(const WindowOnBox& window, const QString& file) {
  answerDialogsWith(window, file);
  window.control<QPushButton>("TntButton2").click();
  ASSERT_TRUE(waitFor([&] { return !window->controller<SettingsFileController>()->loading(); }));
  window.settleLink();
}

// Undo after a load takes the whole load back on the current channel, as one step, and the box
// gets the warp from before it; the move from before the load is the step after that.
TEST(SettingsFileTest, UndoAfterALoadRestoresTheWarpFromBeforeIt) {
  ProgramFolder folder;
  const QString file = folder.filePath("four.twf");
  const warp::WarpModel stored = fourChannelWarp();
  ASSERT_TRUE(warp::saveWarpFile(stored, pathOf(file)).ok());
  auto window = folder.openWindow();
  window.connect();
  window.control<QPushButton>("WP17x17Btn").click();
  window.control<QPushButton>("BtnGridDown").click();
  window.settleLink();
  const warp::WarpModel beforeLoad = window->warpModel();

  loadSetting(window, file);
  expectBoxHolds(window, 0, builtTables(stored, 0));

  window.clearReceived();
  window.control<QPushButton>("BtnUndo").click();
  window.settleLink();
  EXPECT_EQ(window.received(kApplyWarpTable).size(), 1u);
  expectBoxHolds(window, 0, builtTables(beforeLoad, 0));
  EXPECT_EQ(window->warpModel().channel(0).GridOffset, beforeLoad.channel(0).GridOffset);
  EXPECT_EQ(window->warpModel().channel(0).GridMode, 6);

  window.control<QPushButton>("BtnUndo").click();
  window.settleLink();
  EXPECT_EQ(window->warpModel().channel(0).GridOffset, warp::OffsetGrid{});
  // The other channels keep the load, each with a step of its own.
  EXPECT_EQ(window->warpModel().channel(1).GridOffset, stored.channel(1).GridOffset);
  EXPECT_EQ(window->warpModel().channel(1).UndoSnapshots.size(), 1u);
}

// A file made at 1280 x 720 for a box of 1920 x 1080: Scale (the default) fits it to the box's
// output; "Apply as it is" lays it out at the file's size.
TEST(SettingsFileTest, AFileOfAnotherResolutionIsScaledOrAppliedAsItIs) {
  warp::WarpModel small;
  for (int channel = 0; channel < 4; ++channel) {
    ASSERT_TRUE(small.SetOutputResolution(channel, 1280, 720).ok());
  }
  small.SetGridMode(0, 3);
  small.channel(0).GridOffset[4][4] = {20, -10};
  small.RenewGrid(0);
  for (const char* answer : {"ScaleButton", "AsItIsButton"}) {
    SCOPED_TRACE(answer);
    ProgramFolder folder;
    const QString file = folder.filePath("small.twf");
    ASSERT_TRUE(warp::saveWarpFile(small, pathOf(file)).ok());
    auto window = folder.openWindow();
    window.connect();
    QString question;
    bool scaleIsDefault = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || box->objectName() != "ScaleWarpQuestion") {
        return;
      }
      question = box->text();
      scaleIsDefault = box->defaultButton() == box->findChild<QPushButton*>("ScaleButton");
      box->findChild<QPushButton*>(answer)->click();
    });
    loadSetting(window, file);
    EXPECT_TRUE(question.contains("CH 1: file 1280 x 720, box 1920 x 1080"))
        << question.toStdString();
    EXPECT_TRUE(scaleIsDefault);

    const warp::ChannelWarp& loaded = window->warpModel().channel(0);
    warp::WarpModel expected;
    if (std::string(answer) == "ScaleButton") {
      EXPECT_EQ(loaded.OutputWidth, 1920);
      EXPECT_EQ(loaded.GridOffset[4][4], (warp::OffsetPair{30, -15}));
      ASSERT_TRUE(expected.SetOutputResolution(0, 1920, 1080).ok());
      expected.SetGridMode(0, 3);
      expected.channel(0).GridOffset[4][4] = {30, -15};
      expected.RenewGrid(0);
    } else {
      EXPECT_EQ(loaded.OutputWidth, 1280);
      EXPECT_EQ(loaded.GridOffset[4][4], (warp::OffsetPair{20, -10}));
      expected = small;
    }
    expectBoxHolds(window, 0, builtTables(expected, 0));
  }
}

TEST(SettingsFileTest, ASaveWritesTheFourChannelsAsTheyAre) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.connect();
  window.control<QAbstractButton>("WP5x5Btn").click();
  window.control<QAbstractButton>("BtnCursorRight").click();
  window.control<QAbstractButton>("BtnGridDown").click();
  ASSERT_TRUE(waitFor([&] { return !window->deviceLink().TransferBusy(); }));
  const QString file = folder.filePath("saved.twf");
  answerDialogsWith(window, file);
  window.clearReceived();

  window.control<QPushButton>("TntButton1").click();

  const auto bytes = warp::readWholeFile(pathOf(file), warp::kWarpFileSize);
  ASSERT_TRUE(bytes.ok()) << bytes.message();
  EXPECT_EQ(bytes.value(), warp::serializeWarpFile(warp::warpFileFromModel(window->warpModel())));
  const auto contents = warp::parseWarpFile(bytes.value());
  ASSERT_TRUE(contents.ok());
  EXPECT_EQ(contents.value().channels[0].GridMode, 3);
  EXPECT_EQ(contents.value().channels[0].GridOffset[4][0], (warp::OffsetPair{0, 8}));
  EXPECT_TRUE(window.allReceived().empty());
}

TEST(SettingsFileTest, AFileThatCannotBeUsedIsNamedAndChangesNothing) {
  ProgramFolder folder;
  folder.write("notes.twf", QByteArray(9440, 'x'));
  auto window = folder.openWindow();
  window.connect();
  window.control<QAbstractButton>("WP9x9Btn").click();
  const warp::WarpModel before = window->warpModel();
  window.clearReceived();

  struct Case {
    const char* button;
    QString file;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"TntButton2", folder.filePath("notes.twf"),
       "Not a warp settings file: it does not begin with \"QLDTWF\".\nNothing was changed."},
      {"TntButton2", folder.filePath("missing.twf"), "Cannot open"},
      {"TntButton1", folder.filePath("no/such/folder.twf"),
       "The settings were not saved; a file that was there is unchanged."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    answerDialogsWith(window, c.file);
    window.control<QPushButton>(c.button).click();
    const QString shown = warningText(window);
    EXPECT_TRUE(shown.contains(c.shown)) << shown.toStdString();
    EXPECT_TRUE(window->warpModel().channel(0) == before.channel(0));
    EXPECT_EQ(window.control<QButtonGroup>("GridModeButtons").checkedId(), 5);
    EXPECT_TRUE(window.allReceived().empty());
  }
}

// A damaged file can pass every check of its bytes and still hold a warp whose tables cannot be
// built (two points of CH 2 on one spot). It is refused before anything changes: no channel
// takes the file's warp, nothing goes to the box.
TEST(SettingsFileTest, AFileWhoseWarpCannotBeBuiltIsRefusedBeforeAnythingChanges) {
  ProgramFolder folder;
  const QString file = folder.filePath("damaged.twf");
  warp::WarpModel stored = fourChannelWarp();
  stored.SetGridMode(1, 1);
  stored.channel(1).GridOffset[8][8] = {0, -540};  // onto the point above it
  ASSERT_TRUE(warp::saveWarpFile(stored, pathOf(file)).ok());
  ASSERT_TRUE(warp::readWarpFile(pathOf(file)).ok()) << "the file's bytes are fine";
  auto window = folder.openWindow();
  window.connect();
  window.control<QAbstractButton>("WP9x9Btn").click();
  const warp::WarpModel before = window->warpModel();
  answerDialogsWith(window, file);
  window.clearReceived();

  window.control<QPushButton>("TntButton2").click();

  EXPECT_EQ(warningText(window),
            QStringLiteral("Load Setting: %1\n"
                           "The warp for CH 2 cannot be built: warp tables not built: the grid "
                           "completion along control column 8 failed, two neighbouring knots "
                           "coincide (division by zero).\n"
                           "Nothing was changed.")
                .arg(QDir::toNativeSeparators(file)));
  for (int channel = 0; channel < 4; ++channel) {
    EXPECT_TRUE(window->warpModel().channel(channel) == before.channel(channel)) << channel;
  }
  EXPECT_EQ(window.control<QButtonGroup>("GridModeButtons").checkedId(), 5);
  EXPECT_TRUE(window.allReceived().empty());
}

// The box leaves a chunk of the second channel unanswered: the link's time-out ends that
// channel's transfer, the link resynchronises and the load goes on with the next channels; the
// user reads one message that says what reached the box, and the next move works.
TEST(SettingsFileTest, ABoxThatLeavesAChannelUnansweredIsNamedAndTheLoadGoesOn) {
  ProgramFolder folder;
  const QString file = folder.filePath("four.twf");
  const warp::WarpModel stored = fourChannelWarp();
  ASSERT_TRUE(warp::saveWarpFile(stored, pathOf(file)).ok());
  auto window = folder.openWindow();
  window.connect();
  answerDialogsWith(window, file);
  // The 11th chunk of CH 2, XTable rows 30..32, goes unanswered.
  const std::size_t unanswered = window.box->reportsReceived() + 85 + 11;
  window.box->faults().dropReplyTo(unanswered);
  // Time passes for the box once the chunk is lost, until the link has given up on it.
  QTimer clockHand;
  QObject::connect(&clockHand, &QTimer::timeout, [&] {
    if (window.box->reportsReceived() >= unanswered && window->unansweredExchangeCount() == 0) {
      window.clock->advance(500ms);
    }
  });
  clockHand.start(20);

  window.control<QPushButton>("TntButton2").click();
  ASSERT_TRUE(waitFor([&] { return !window->controller<SettingsFileController>()->loading(); }));
  clockHand.stop();

  const QString expected =
      QStringLiteral(
          "Load Setting: %1\n"
          "CH 2 was not acknowledged: the box did not answer (XTable chunk 30).\n"
          "Sent to the box: CH 1, CH 3, CH 4.\n"
          "CH 2 is loaded in the window, but the box may still show its earlier warp.")
          .arg(QDir::toNativeSeparators(file));
  EXPECT_EQ(warningText(window), expected);
  EXPECT_EQ(window->unansweredExchangeCount(), 1);
  std::vector<int> applied;
  for (const sim::ReceivedReport& report : window.received(kApplyWarpTable)) {
    applied.push_back(report.bytes[link::offset::kChannel]);
  }
  EXPECT_EQ(applied, (std::vector{0, 2, 3}));
  for (const int channel : {0, 2, 3}) {
    expectBoxHolds(window, channel, builtTables(stored, channel));
  }
  EXPECT_EQ(window->warpModel().channel(1).GridMode, 1) << "the window has the file's CH 2";
  EXPECT_EQ(window->warpModel().channel(1).GridOffset[8][8], (warp::OffsetPair{64, 0}));
  EXPECT_EQ(window->CurrentChannel(), 0);
  EXPECT_EQ(window.control<QButtonGroup>("GridModeButtons").checkedId(), 0);

  window.clearReceived();
  window.control<QAbstractButton>("BtnGridUp").click();
  ASSERT_TRUE(waitFor([&] { return !window->deviceLink().TransferBusy(); }));
  EXPECT_EQ(window.received(kApplyWarpTable).size(), 1u);
}

}  // namespace
}  // namespace korvel2::testing

namespace korvel2::testing {
namespace {

constexpr std::uint32_t kParameterCommandWord = 0x3001;

std::vector<std::string> parameterTexts(const WindowOnBox& window) {
  std::vector<std::string> texts;
  for (const sim::ReceivedReport& report : window.received(kParameterCommandWord)) {
    const auto* text =
        reinterpret_cast<const char*>(report.bytes.data()) + link::offset::kPayload;
    texts.emplace_back(text + 3, text + 10);
  }
  return texts;
}

// A job saved with Save Setting holds the blend; loaded in another window with Load Setting it
// reaches the box (tables, every parameter) as one undo step per channel; Undo puts the window
// and the box back.
TEST(SettingsFileTest, AJobSavedAndLoadedCarriesTheWholeAdjustmentAndIsOneUndoStep) {
  ProgramFolder folder;
  const QString file = folder.filePath(QStringLiteral("wall.k2job"));
  {
    auto window = folder.openWindow();
    window.connect();
    answerDialogsWith(window, file);
    window.control<QAbstractButton>("BtnGridRight").click();
    window.settleLink();
    auto& left = window.control<QScrollBar>("SBEdgeLeft");
    left.setValue(320);  // a programmatic change stores the value and sends nothing
    ASSERT_EQ(window->channelPicture(0).EdgeLeft, 320);
    window.control<QAbstractButton>("TntButton1").click();
  }
  const auto saved = job::readJobFile(pathOf(file));
  ASSERT_TRUE(saved.ok()) << saved.message();
  ASSERT_EQ(saved.value().channels.size(), 4u);
  EXPECT_EQ(saved.value().channels[0].picture.EdgeLeft, 320);
  EXPECT_EQ(saved.value().boxSerial, "K2VIRTUAL0001");

  auto window = folder.openWindow();
  window.connect();
  answerDialogsWith(window, file);
  window.control<QAbstractButton>("TntButton2").click();
  ASSERT_TRUE(waitFor([&] { return !window->jobLoader().running() &&
                                   window->channelPicture(0).EdgeLeft == 320; }));
  window.settleLink();
  const std::vector<std::string> sent = parameterTexts(window);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "LEB+320"), 1);
  expectBoxHolds(window, 0, builtTables(window->warpModel(), 0));
  EXPECT_FALSE(window->jobLoader().hasChangesInNoJobFile());

  // Undo on CH 1 takes the load back there, on the window and on the box.
  window.clearReceived();
  window.control<QAbstractButton>("BtnUndo").click();
  window.settleLink();
  EXPECT_EQ(window->channelPicture(0).EdgeLeft, 0);
  EXPECT_EQ(window->warpModel().channel(0).WarpCornerOffset[0], (warp::OffsetPair{}));
  const std::vector<std::string> undone = parameterTexts(window);
  EXPECT_EQ(std::count(undone.begin(), undone.end(), "LEB+000"), 1);
  expectBoxHolds(window, 0, builtTables(window->warpModel(), 0));
  // Back at the defaults nothing is lost; a new move is in no job file.
  EXPECT_FALSE(window->jobLoader().hasChangesInNoJobFile());
  window.control<QAbstractButton>("BtnGridRight").click();
  window.settleLink();
  EXPECT_TRUE(window->jobLoader().hasChangesInNoJobFile());
}

TEST(SettingsFileTest, AMalformedJobIsRefusedNamingItsFieldAndChangesNothing) {
  ProgramFolder folder;
  const QString file = folder.filePath(QStringLiteral("bad.k2job"));
  job::Job bad;
  job::ChannelJob& channel = bad.channels.emplace_back();
  channel.warp.OutputWidth = 1920;
  channel.warp.OutputHeight = 1080;
  channel.uniformityGain.fill(adjust::UnityGain);
  channel.picture.HZoom = 2;
  channel.picture.HPan = 5;
  folder.write(QStringLiteral("bad.k2job"), QByteArray::fromStdString(job::formatJob(bad)));

  auto window = folder.openWindow();
  window.connect();
  answerDialogsWith(window, file);
  const adjust::ChannelPicture before = window->channelPicture(0);
  window.control<QAbstractButton>("TntButton2").click();
  QMessageBox* warning = window.shownWarning();
  ASSERT_NE(warning, nullptr);
  EXPECT_TRUE(warning->text().contains(QStringLiteral("video_wall.pan_h")))
      << warning->text().toStdString();
  EXPECT_TRUE(window->channelPicture(0) == before);
  EXPECT_TRUE(window.allReceived().empty());
}

}  // namespace
}  // namespace korvel2::testing
