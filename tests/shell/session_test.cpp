// The box's last session through the real window and the virtual box: what reached the box is
// kept when the box is let go, and the next Connect (in a new window, as after a restart) offers
// it back; Restore sends it, Start from Defaults sends nothing new.

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <optional>
#include <string>

#include "adjust/channel_picture.h"
#include "adjust/uniformity_tables.h"
#include "box/box_protocol.h"
#include "controllers/settings_file_controller.h"
#include "job/job_file.h"
#include "job/session_store.h"
#include "job_loader.h"
#include "picture_scroll_bar.h"
#include "session_keeper.h"
#include "shell_test_support.h"
#include "sim/virtual_box.h"
#include "warp/warp_model.h"
#include "warp_file_dialogs.h"

namespace korvel2::testing {
namespace {

constexpr std::uint32_t kParameterCommand = 0x3001;
constexpr std::uint32_t kTableChunk = 0x1001;

std::string parameterText(const sim::ReceivedReport& report) {
  const auto* text = reinterpret_cast<const char*>(report.bytes.data()) + link::offset::kPayload;
  return std::string(text + 3, text + 10);
}

// The connected window's CH 1 with a left blend of 800 and the first point moved right, both
// sent; then the box is let go with Disconnect.
void adjustAndDisconnect(const WindowOnBox& window) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  window.control<QTabWidget>("PCMain").setCurrentIndex(TMainForm::kEdgeBlend1Page);
  auto& left = window.control<PictureScrollBar>("SBEdgeLeft");
  left.setFocus();
  QTest::keyClick(&left, Qt::Key_End);
  ASSERT_TRUE(waitFor([&] { return !window.received(kParameterCommand).empty(); }));
  window.control<QTabWidget>("PCMain").setCurrentIndex(TMainForm::kWarpAdjustPage);
  window.control<QAbstractButton>("BtnGridRight").click();
  window.settleLink();
  ASSERT_EQ(window->channelPicture(0).EdgeLeft, 800);
  // In the 2x2 mode the points are the frame corners.
  ASSERT_NE(window->warpModel().channel(0).WarpCornerOffset[0].x, 0);
  window.control<QAbstractButton>("LinkBtn").click();
  ASSERT_TRUE(window.waitForRelease());
}

QMessageBox* restoreQuestion(const WindowOnBox& window) {
  QMessageBox* question = nullptr;
  waitFor([&] {
    question = window->sessionKeeper().question();
    return question != nullptr && question->isVisible();
  });
  return question;
}

TEST(SessionTest, ANewWindowOffersTheBoxsLastSessionAndRestoreSendsIt) {
  ProgramFolder folder;
  QTemporaryDir state;
  warp::OffsetPair moved;
  {
    auto window = folder.openWindowKeepingSessions(state.path());
    window.connect();
    adjustAndDisconnect(window);
    moved = window->warpModel().channel(0).WarpCornerOffset[0];
  }
  const auto kept = job::readJobFile(std::filesystem::path(state.path().toStdString()) /
                                     "box-K2VIRTUAL0001.k2job");
  ASSERT_TRUE(kept.ok()) << kept.message();
  ASSERT_EQ(kept.value().channels.size(), 4u);
  EXPECT_EQ(kept.value().channels[0].picture.EdgeLeft, 800);

  auto window = folder.openWindowKeepingSessions(state.path());
  window.connect();
  window->show();
  QMessageBox* question = restoreQuestion(window);
  ASSERT_NE(question, nullptr);
  EXPECT_TRUE(question->text().contains(QStringLiteral("K2VIRTUAL0001")))
      << question->text().toStdString();
  EXPECT_TRUE(question->text().contains(QStringLiteral("CH 1 (1920 x 1080)")))
      << question->text().toStdString();
  // Restore is the default: Return restores.
  QTest::keyClick(question, Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return !window->jobLoader().running(); }));
  window.settleLink();

  EXPECT_EQ(window->channelPicture(0).EdgeLeft, 800);
  EXPECT_EQ(window->warpModel().channel(0).WarpCornerOffset[0], moved);
  bool leftBlendSent = false;
  for (const sim::ReceivedReport& report : window.received(kParameterCommand)) {
    leftBlendSent |=
        parameterText(report) == "LEB+800" && report.bytes[link::offset::kChannel] == 0;
  }
  EXPECT_TRUE(leftBlendSent);
  // Every channel's tables went to the box; CH 1's show the moved point.
  EXPECT_EQ(window.received(kTableChunk).size(), 4u * 42u) << "42 X chunks a channel";
  warp::WarpModel expected = window->warpModel();
  ASSERT_TRUE(expected.BuildWarpTables(0).ok());
  std::optional<link::WarpTable> applied;
  window.box->inspect([&](const box::BoxProtocol& box) { applied = box.channel(0).appliedX; });
  ASSERT_TRUE(applied.has_value());
  EXPECT_EQ(*applied, expected.XTable);
}

TEST(SessionTest, StartFromDefaultsSendsNothingNewAndABoxWithoutSessionIsNotAsked) {
  ProgramFolder folder;
  QTemporaryDir state;
  {
    auto window = folder.openWindowKeepingSessions(state.path());
    window.connect();
    window.settleLink();
    QTest::qWait(50);
    EXPECT_EQ(window->sessionKeeper().question(), nullptr) << "no session yet: nothing to ask";
    adjustAndDisconnect(window);
  }
  auto window = folder.openWindowKeepingSessions(state.path());
  window.connect();
  QMessageBox* question = restoreQuestion(window);
  ASSERT_NE(question, nullptr);
  QTest::keyClick(question, Qt::Key_Escape);
  window.settleLink();
  EXPECT_TRUE(window.received(kParameterCommand).empty());
  EXPECT_TRUE(window.received(kTableChunk).empty());
  EXPECT_EQ(window->channelPicture(0).EdgeLeft, 0);
}

}  // namespace
}  // namespace korvel2::testing

namespace korvel2::testing {
namespace {

// Disconnect with adjustments in no job file asks first: Cancel keeps the box, Save Job... saves
// the job and lets go; with nothing unsaved it asks nothing.
TEST(SessionTest, DisconnectAsksAboutAdjustmentsThatAreInNoJobFile) {
  ProgramFolder folder;
  QTemporaryDir state;
  auto window = folder.openWindowKeepingSessions(state.path());
  window->setAsksBeforeDiscarding(true);
  const QString jobFile = folder.filePath(QStringLiteral("saved.k2job"));
  struct JobDialogs : WarpFileDialogs {
    explicit JobDialogs(QString file) : file(std::move(file)) {}
    QString SaveDialog1() override { return file; }
    QString OpenDialog1() override { return file; }
    QString file;
  };
  window->controller<SettingsFileController>()->setDialogs(std::make_unique<JobDialogs>(jobFile));
  window.connect();
  window->show();

  window.control<QAbstractButton>("BtnGridRight").click();
  window.settleLink();
  window.control<QAbstractButton>("LinkBtn").click();
  ASSERT_NE(window->unsavedWorkQuestion(), nullptr);
  window->unsavedWorkQuestion()->button(QMessageBox::Cancel)->click();
  QTest::qWait(10);
  EXPECT_TRUE(window->Connected());

  window.control<QAbstractButton>("LinkBtn").click();
  ASSERT_NE(window->unsavedWorkQuestion(), nullptr);
  window->unsavedWorkQuestion()->findChild<QPushButton*>(QStringLiteral("SaveJobButton"))->click();
  ASSERT_TRUE(waitFor([&] { return !window->Connected(); }));
  const auto saved = job::readJobFile(jobFile.toStdString());
  ASSERT_TRUE(saved.ok()) << saved.message();
  EXPECT_NE(saved.value().channels.at(0).warp.WarpCornerOffset[0].x, 0);

  // Saved: the next Disconnect asks nothing.
  ASSERT_TRUE(window.waitForRelease());
  window.control<QAbstractButton>("LinkBtn").click();
  ASSERT_TRUE(waitFor([&] { return window->Connected(); }));
  if (QMessageBox* restore = restoreQuestion(window)) {
    restore->findChild<QPushButton*>(QStringLiteral("DefaultsButton"))->click();
  }
  window.settleLink();
  EXPECT_FALSE(window->jobLoader().hasChangesInNoJobFile());
  window.control<QAbstractButton>("LinkBtn").click();
  EXPECT_EQ(window->unsavedWorkQuestion(), nullptr);
  EXPECT_FALSE(window->Connected());
}

}  // namespace
}  // namespace korvel2::testing

namespace korvel2::testing {
namespace {

// A profile saved from the window and loaded later (here into another channel) shows its
// values in the window; a profile this program never saved is named as unknown.
TEST(SessionTest, AProfileLoadShowsTheValuesTheWindowSavedIntoIt) {
  ProgramFolder folder;
  QTemporaryDir state;
  auto window = folder.openWindowKeepingSessions(state.path());
  window.connect();
  window.settleLink();
  window.control<QScrollBar>("SBEdgeLeft").setValue(320);
  ASSERT_EQ(window->channelPicture(0).EdgeLeft, 320);
  window.control<QAbstractButton>("RBProfileIdx2").click();
  window.control<QAbstractButton>("BtnSaveProfile").click();
  window.settleLink();

  window.switchTo(1);
  ASSERT_EQ(window->channelPicture(1).EdgeLeft, 0);
  window.control<QAbstractButton>("BtnLoadProfile").click();
  window.settleLink();
  EXPECT_EQ(window->channelPicture(1).EdgeLeft, 320);
  EXPECT_EQ(window.control<QLabel>("STEdgeLeftVal").text(), QStringLiteral("320"));

  window.control<QAbstractButton>("RBProfileIdx3").click();
  window.control<QAbstractButton>("BtnLoadProfile").click();
  QMessageBox* warning = window.shownWarning();
  ASSERT_NE(warning, nullptr);
  EXPECT_TRUE(warning->text().contains(QStringLiteral("Profile 3")))
      << warning->text().toStdString();
  EXPECT_EQ(window->channelPicture(1).EdgeLeft, 320);
}

}  // namespace
}  // namespace korvel2::testing

namespace korvel2::testing {
namespace {

// A job loaded before connecting is offered on Connect instead of being lost to the set-up's
// defaults; sending it puts it on the box.
TEST(SessionTest, AdjustmentsMadeBeforeConnectingAreOfferedOnConnect) {
  ProgramFolder folder;
  QTemporaryDir state;
  job::Job loaded;
  job::ChannelJob& channel = loaded.channels.emplace_back();
  channel.warp.OutputWidth = 1920;
  channel.warp.OutputHeight = 1080;
  channel.uniformityGain.fill(adjust::UnityGain);
  channel.picture.EdgeRight = 200;
  auto window = folder.openWindowKeepingSessions(state.path());
  window.settle();
  ASSERT_TRUE(window->jobLoader().load(loaded, QStringLiteral("test job")));
  ASSERT_EQ(window->channelPicture(0).EdgeRight, 200);

  window.control<QAbstractButton>("LinkBtn").click();
  QMessageBox* question = restoreQuestion(window);
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(window->channelPicture(0).EdgeRight, 0) << "the set-up showed the defaults";
  EXPECT_EQ(question->findChild<QPushButton*>(QStringLiteral("RestoreButton")), nullptr);
  QTest::keyClick(question, Qt::Key_Return);  // sends the window's adjustments
  ASSERT_TRUE(waitFor([&] { return !window->jobLoader().running(); }));
  window.settleLink();
  EXPECT_EQ(window->channelPicture(0).EdgeRight, 200);
  bool sent = false;
  window.box->inspect([&](const box::BoxProtocol& box) {
    const auto found = box.channel(0).parameters.find("REB");
    sent = found != box.channel(0).parameters.end() && found->second == "+200";
  });
  EXPECT_TRUE(sent);
}

}  // namespace
}  // namespace korvel2::testing
