// The Auto Align window through the real window against the virtual box, seen by the simulated
// camera through the example 2x1 wall: opened from the warp page, a run ends with a solution
// that Apply loads undoably, Cancel gives the box back what it had, and a bad scene changes
// nothing. The runs use 3 x 3 points to stay short.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <cmath>

#include "alignment_picture.h"
#include "alignment_report.h"
#include "auto_align_window.h"
#include "controllers/auto_align_controller.h"
#include "job/job_state.h"
#include "job_loader.h"
#include "shell_test_support.h"
#include "box/box_protocol.h"
#include "warp/warp_model.h"

namespace korvel2::testing {
namespace {

const QString kExampleScene = QStringLiteral(KORVEL2_SOURCE_DIR "/examples/align/wall-2x1.json");

// A run renders dozens of camera pictures: it gets longer than waitFor's bound.
bool waitLong(const std::function<bool()>& done) {
  return waitFor(done, 300000);
}

template <typename Control = QWidget>
Control& in(AutoAlignWindow& window, const char* name) {
  return control<Control>(window, name);
}

class AutoAlignTest : public ::testing::Test {
 protected:
  AutoAlignTest() : window(folder.openWindow()) {}

  AutoAlignController& controller() const { return *window->controller<AutoAlignController>(); }

  // Opens the Auto Align window from the warp page and gives the simulated camera `scene`.
  AutoAlignWindow& openWithScene(const QString& scene = kExampleScene) {
    window.control<QPushButton>("BtnAutoAlign").click();
    AutoAlignWindow* opened = controller().autoAlignWindow();
    if (opened == nullptr || !opened->isVisible()) {
      throw std::runtime_error("the Auto Align window did not open");
    }
    chooseScene(*opened, scene);
    return *opened;
  }

  static void chooseScene(AutoAlignWindow& align, const QString& scene) {
    align.setSceneChooser([scene](QWidget&) { return scene; });
    in<QPushButton>(align, "BtnScene").click();
  }

  // The layout the example scene was made for, with 3 x 3 points.
  static void describeExampleWall(AutoAlignWindow& align) {
    in<QSpinBox>(align, "SBColumns").setValue(2);
    in<QSpinBox>(align, "SBRows").setValue(1);
    in<QSpinBox>(align, "SBOverlap").setValue(20);
    in<QLineEdit>(align, "EdTiles").clear();
    in<QComboBox>(align, "CBPoints").setCurrentText(QStringLiteral("3x3"));
    in<QSpinBox>(align, "EdWallX0").setValue(160);
    in<QSpinBox>(align, "EdWallY0").setValue(240);
    in<QSpinBox>(align, "EdWallX1").setValue(1760);
    in<QSpinBox>(align, "EdWallY1").setValue(840);
  }

  // The window's warp of channel `channel` (0..3) as a job keeps it.
  job::ChannelJob windowChannel(int channel) const {
    return job::captureChannel(window->warpModel(), channel, window->channelPicture(channel),
                               window->uniformityTables());
  }

  // The box's applied tables of CH 1 and CH 2 are those the window's warp builds.
  void expectBoxHoldsTheWindowsWarp() const {
    window.settleLink();
    for (int channel = 0; channel < 2; ++channel) {
      SCOPED_TRACE("CH " + std::to_string(channel + 1));
      const auto built = job::buildChannel(windowChannel(channel));
      ASSERT_TRUE(built.ok()) << built.message();
      window.box->inspect([&](const box::BoxProtocol& box) {
        const box::ChannelState& state = box.channel(channel);
        ASSERT_TRUE(state.appliedX.has_value());
        EXPECT_EQ(*state.appliedX, built.value().xTable);
        EXPECT_EQ(*state.appliedY, built.value().yTable);
      });
    }
  }

  ProgramFolder folder;
  WindowOnBox window;
};

TEST_F(AutoAlignTest, ARunSolvesTheWallAndApplyLoadsItAsOneUndoStepPerChannel) {
  window.connect();
  AutoAlignWindow& align = openWithScene();
  EXPECT_EQ(align.sceneFile(), kExampleScene);
  EXPECT_FALSE(in<QPushButton>(align, "BtnApplyAlign").isEnabled());

  // A picture to click on: four clicks near the wall's corners set the corner fields.
  in<QPushButton>(align, "BtnTakePicture").click();
  ASSERT_TRUE(waitLong([&] { return align.picture().hasPicture(); }));
  EXPECT_EQ(align.picture().pictureSize(), QSize(1920, 1080));
  for (const QPointF corner : {QPointF(1760, 840), QPointF(160, 240), QPointF(1760, 240),
                               QPointF(160, 840)}) {
    QTest::mouseClick(&align.picture(), Qt::LeftButton, {},
                      align.picture().widgetPoint(corner).toPoint());
  }
  // One widget pixel covers a few camera pixels.
  const double pixel = 1920.0 / align.picture().width() + 1;
  EXPECT_NEAR(in<QSpinBox>(align, "EdWallX0").value(), 160, pixel);
  EXPECT_NEAR(in<QSpinBox>(align, "EdWallY0").value(), 240, pixel);
  EXPECT_NEAR(in<QSpinBox>(align, "EdWallX1").value(), 1760, pixel);
  EXPECT_NEAR(in<QSpinBox>(align, "EdWallY1").value(), 840, pixel);

  describeExampleWall(align);
  const job::ChannelJob before[] = {windowChannel(0), windowChannel(1)};
  in<QPushButton>(align, "BtnRunAlign").click();
  ASSERT_TRUE(controller().running()) << align.message().toStdString();
  // The run alone talks to the box: the main window is held, Cancel stays.
  EXPECT_FALSE(window.control("BtnGridRight").isEnabled());
  EXPECT_TRUE(in<QPushButton>(align, "BtnCancelAlign").isEnabled());
  EXPECT_FALSE(in<QPushButton>(align, "BtnRunAlign").isEnabled());
  ASSERT_TRUE(waitLong([&] { return !controller().running(); }));

  EXPECT_TRUE(window.control("BtnGridRight").isEnabled());
  EXPECT_TRUE(in<QPushButton>(align, "BtnApplyAlign").isEnabled()) << align.message().toStdString();
  EXPECT_GE(align.picture().sightingCount(), 2 * 9 - 2);
  EXPECT_GT(align.picture().residualCount(), 0);
  EXPECT_TRUE(align.report().contains(QStringLiteral("CH 1: RMS"))) << align.report().toStdString();
  EXPECT_TRUE(align.report().contains(QStringLiteral("CH 2: RMS"))) << align.report().toStdString();
  // The run gave the box back what the window holds.
  expectBoxHoldsTheWindowsWarp();

  in<QPushButton>(align, "BtnApplyAlign").click();
  ASSERT_TRUE(waitLong([&] { return !window->jobLoader().running(); }));
  window.settleLink();
  EXPECT_FALSE(in<QPushButton>(align, "BtnApplyAlign").isEnabled());
  for (int channel = 0; channel < 2; ++channel) {
    EXPECT_NE(windowChannel(channel).warp.GridOffset, before[channel].warp.GridOffset)
        << "CH " << channel + 1;
  }
  expectBoxHoldsTheWindowsWarp();

  // One Undo on CH 1 gives its old warp back.
  window.control<QAbstractButton>("BtnUndo").click();
  window.settleLink();
  EXPECT_EQ(windowChannel(0).warp.GridOffset, before[0].warp.GridOffset);
  EXPECT_EQ(windowChannel(0).warp.WarpCornerOffset, before[0].warp.WarpCornerOffset);
}

TEST_F(AutoAlignTest, CancelDuringARunGivesTheBoxBackWhatTheWindowHolds) {
  window.connect();
  // A corner moved first, so that the box has something of its own to get back.
  window.control<QAbstractButton>("BtnGridRight").click();
  window.settleLink();
  AutoAlignWindow& align = openWithScene();
  describeExampleWall(align);
  const job::ChannelJob before = windowChannel(0);

  in<QPushButton>(align, "BtnRunAlign").click();
  ASSERT_TRUE(controller().running()) << align.message().toStdString();
  ASSERT_TRUE(waitLong([&] {
    return in<QLabel>(align, "STAlignProgress").text().contains(QStringLiteral("point 2 of"));
  }));
  in<QPushButton>(align, "BtnCancelAlign").click();
  ASSERT_TRUE(waitLong([&] { return !controller().running(); }));

  EXPECT_TRUE(align.message().contains(QStringLiteral("Cancelled"))) << align.message().toStdString();
  EXPECT_FALSE(in<QPushButton>(align, "BtnApplyAlign").isEnabled());
  EXPECT_TRUE(window.control("BtnGridRight").isEnabled());
  EXPECT_EQ(windowChannel(0).warp.WarpCornerOffset, before.warp.WarpCornerOffset);
  expectBoxHoldsTheWindowsWarp();
}

TEST_F(AutoAlignTest, ABadSceneFileIsNamedAndChangesNothing) {
  window.connect();
  AutoAlignWindow& align = openWithScene();
  folder.write(QStringLiteral("bad.json"), "{\"camera\": {\"width\": 1920}}");
  const QString bad = folder.filePath(QStringLiteral("bad.json"));
  window.clearReceived();

  chooseScene(align, bad);
  EXPECT_TRUE(align.message().contains(bad)) << align.message().toStdString();
  EXPECT_TRUE(align.message().contains(QStringLiteral("Nothing was changed"))) << align.message().toStdString();
  EXPECT_EQ(align.sceneFile(), kExampleScene);
  EXPECT_TRUE(window.allReceived().empty());

  // Without a box the run is refused with a reason, and nothing starts.
  window.control<QPushButton>("LinkBtn").click();
  window.settleLink();
  in<QPushButton>(align, "BtnRunAlign").click();
  EXPECT_FALSE(controller().running());
  EXPECT_TRUE(align.message().contains(QStringLiteral("Connect"))) << align.message().toStdString();
}

TEST(AutoAlignButtonTest, StandsInFreeSpaceOfTheWarpPageWithItsCaptionWhole) {
  ProgramFolder folder;
  WindowOnBox window = folder.openWindow();
  window->show();
  const auto& button = window.control<QPushButton>("BtnAutoAlign");
  EXPECT_EQ(button.text(), QStringLiteral("Auto Align…"));
  EXPECT_LE(button.fontMetrics().horizontalAdvance(button.text()) + 4, button.width());
  for (const QWidget* other : button.parentWidget()->findChildren<QWidget*>()) {
    if (other != &button && other->parentWidget() == button.parentWidget() &&
        other->isVisible()) {
      EXPECT_FALSE(other->geometry().intersects(button.geometry()))
          << other->objectName().toStdString();
    }
  }
}

TEST(AlignmentReportTest, ResidualsAreSummedPerChannel) {
  align::VerificationReport report;
  const auto residual = [](int channel, double camera, double output) {
    align::PointResidual point;
    point.channel = channel;
    point.cameraPixels = camera;
    point.outputPixels = output;
    return point;
  };
  report.points = {residual(2, 3.0, 1.0), residual(1, 1.0, 2.0), residual(2, 4.0, 7.0)};
  const std::vector<ChannelResiduals> channels = residualsPerChannel(report);
  ASSERT_EQ(channels.size(), 2u);
  EXPECT_EQ(channels[0].channel, 1);
  EXPECT_DOUBLE_EQ(channels[0].rmsCamera, 1.0);
  EXPECT_EQ(channels[1].channel, 2);
  EXPECT_EQ(channels[1].points, 2);
  EXPECT_DOUBLE_EQ(channels[1].rmsCamera, std::sqrt((9.0 + 16.0) / 2));
  EXPECT_DOUBLE_EQ(channels[1].maxCamera, 4.0);
  EXPECT_DOUBLE_EQ(channels[1].rmsOutput, 5.0);
  EXPECT_DOUBLE_EQ(channels[1].maxOutput, 7.0);
}

}  // namespace
}  // namespace korvel2::testing
