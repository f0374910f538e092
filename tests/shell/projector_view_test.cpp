// The projector view through the real window against a virtual box: opened from the warp page,
// it shows what the box outputs (read from the box, or mirrored from the written reports as on
// hardware), is drawn once per applied transfer, follows the current channel, draws the warp
// preview's grid as an overlay and shows every channel as a wall.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QRadioButton>
#include <QToolButton>

#include "controllers/projector_view_controller.h"
#include "projector_view_window.h"
#include "shell_test_support.h"
#include "view/box_output.h"
#include "view/channel_renderer.h"
#include "view/picture_averaging.h"
#include "view/view_help.h"
#include "warp_preview.h"

namespace korvel2::testing {
namespace {

ProjectorViewWindow& openProjectorView(const WindowOnBox& window) {
  window.control<QAbstractButton>("BtnProjectorView").click();
  ProjectorViewWindow* view = window->controller<ProjectorViewController>()->projectorView();
  if (view == nullptr || !view->isVisible()) {
    throw std::runtime_error("the projector view did not open");
  }
  return *view;
}

// Waits until the view has drawn and shown everything it was asked for, including the requests
// still queued behind the events of the moment.
void settle(const ProjectorViewWindow& view) {
  ASSERT_TRUE(waitFor([&] { return view.framesShown() > 0 && view.settled(); }));
  QCoreApplication::processEvents();
  ASSERT_TRUE(waitFor([&] { return view.settled(); }));
}

const view::ViewFrame& shownFrame(const ProjectorViewWindow& view) {
  return view.canvas().frame().value();
}

// What the virtual box outputs on `channel`, as `frame` shows it: rendered at the frame's detail
// and averaged down to the channel's place.
view::Picture boxPicture(const WindowOnBox& window, int channel, const view::ViewFrame& frame) {
  view::BoxOutput output;
  window.box->inspect([&](const box::BoxProtocol& box) { output = view::boxOutputFrom(box); });
  const view::Picture detailed =
      view::ChannelRenderer().render(output.channels.at(static_cast<std::size_t>(channel)).value(),
                                     {view::SourcePicture::TestCard, frame.detailScale});
  view::Picture shown;
  for (const view::ChannelPlace& place : frame.layout.places) {
    if (place.channel == channel) {
      shown.resize(place.size.width, place.size.height);
      view::averageDown(detailed, shown);
    }
  }
  return shown;
}

class ProjectorViewTest : public ::testing::TestWithParam<bool> {};

TEST_P(ProjectorViewTest, ShowsWhatTheBoxOutputsAndIsDrawnOncePerAppliedTransfer) {
  const bool mirrored = GetParam();
  ProgramFolder folder;
  WindowOnBox window(folder.path(), box::BoxConfig::fourChannelPreset(), true, mirrored);
  window.connect();
  ProjectorViewWindow& view = openProjectorView(window);
  settle(view);
  const view::ViewFrame& before = shownFrame(view);
  ASSERT_EQ(before.layout.places.size(), 1u);
  EXPECT_EQ(before.layout.places[0].channel, 0);
  const double scale = before.layout.scale;
  const view::Picture unwarped = before.pictures[0];
  EXPECT_EQ(unwarped, boxPicture(window, 0, before));

  // A corner move in the 2x2 mode: 84 chunks, then the tables applied.
  const int refreshes = view.refreshCount();
  const int frames = view.framesShown();
  window.control<QAbstractButton>("BtnGridRight").click();
  ASSERT_TRUE(waitFor([&] { return !window->deviceLink().TransferBusy(); }));
  // The applied tables reach the view through a queued notice, which may come after the
  // transfer's end: wait for the frame it asks for, then for anything that would follow it.
  ASSERT_TRUE(waitFor([&] { return view.framesShown() > frames && view.settled(); }));
  settle(view);
  EXPECT_EQ(view.refreshCount(), refreshes + 1);
  EXPECT_EQ(view.framesShown(), frames + 1);
  const view::ViewFrame& after = shownFrame(view);
  EXPECT_EQ(after.layout.scale, scale);
  EXPECT_NE(after.pictures[0], unwarped);
  EXPECT_EQ(after.pictures[0], boxPicture(window, 0, after));

  // A channel switch shows the new channel.
  window.switchTo(2);
  settle(view);
  ASSERT_EQ(shownFrame(view).layout.places.size(), 1u);
  EXPECT_EQ(shownFrame(view).layout.places[0].channel, 2);
  EXPECT_EQ(shownFrame(view).pictures[2], boxPicture(window, 2, shownFrame(view)));
  EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("STViewStatus"))->text(),
            QStringLiteral("CH 3: output 1920x1080, shown at %1 %.").arg(std::lround(scale * 100)));

  // The button closes the view, and closing the view lets go of the button.
  window.control<QAbstractButton>("BtnProjectorView").click();
  EXPECT_FALSE(view.isVisible());
  openProjectorView(window);
  view.close();
  EXPECT_FALSE(window.control<QAbstractButton>("BtnProjectorView").isChecked());
}

INSTANTIATE_TEST_SUITE_P(BoxOrMirror, ProjectorViewTest, ::testing::Values(false, true),
                         [](const auto& info) {
                           return std::string(info.param ? "MirrorOfTheWrittenReports"
                                                         : "VirtualBoxState");
                         });

TEST(ProjectorViewOverlay, DrawsTheWarpPreviewOfTheCurrentChannelOverItsPicture) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.connect();
  window.switchTo(1);
  window.control<QAbstractButton>("WP3x3Btn").click();
  window.control<QAbstractButton>("BtnGridDown").click();
  ASSERT_TRUE(waitFor([&] { return !window->deviceLink().TransferBusy(); }));
  ProjectorViewWindow& view = openProjectorView(window);
  settle(view);

  const QImage plain = view.canvas().grab().toImage();
  window.control<QCheckBox>("CBGridOverlay").click();
  const QImage overlaid = view.canvas().grab().toImage();

  QImage expected = plain;
  {
    QPainter painter(&expected);
    paintWarpPreview(painter, view.canvas().overlayTarget(1),
                     warpPreviewScene(window->warpModel(), 1));
  }
  EXPECT_NE(overlaid, plain);
  EXPECT_EQ(overlaid, expected);
  // The overlay stands for the channel's 1920 x 1080 output on its picture.
  const QRectF picture = view.canvas().pictureRect(1);
  EXPECT_EQ(view.canvas().overlayTarget(1), picture);
}

TEST(ProjectorViewWall, ShowsEveryChannelTheBoxHasSideBySideAndSaysWhichItCannotShow) {
  box::BoxConfig config = box::BoxConfig::fourChannelPreset();
  config.channels[1].present = false;
  config.channels[2].output = {4096, 2160};
  config.channels[3].output = {1280, 720};
  ProgramFolder folder;
  auto window = folder.openWindow(config);
  window.connect();
  ProjectorViewWindow& view = openProjectorView(window);
  window.control<QRadioButton>("RBViewWall").click();
  settle(view);

  const view::ViewFrame& frame = shownFrame(view);
  ASSERT_EQ(frame.layout.places.size(), 2u);
  EXPECT_EQ(frame.layout.places[0].channel, 0);
  EXPECT_EQ(frame.layout.places[1].channel, 3);
  const QImage canvas = view.canvas().grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (const view::ChannelPlace& place : frame.layout.places) {
    const view::Picture& picture = frame.pictures.at(static_cast<std::size_t>(place.channel));
    EXPECT_EQ(picture, boxPicture(window, place.channel, frame));
    const QImage shown(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width,
                       picture.height, picture.width * 4, QImage::Format_RGB32);
    EXPECT_EQ(canvas.copy(view.canvas().pictureRect(place.channel).toRect()), shown)
        << "CH " << place.channel + 1;
  }
  EXPECT_TRUE(view.findChild<QLabel*>(QStringLiteral("STViewStatus"))
                  ->text()
                  .contains(QStringLiteral("CH 3: output 4096x2160 is larger than the warp "
                                           "tables cover (1984x1232)")));

  // The "?" shows the view's help text.
  view.findChild<QToolButton*>(QStringLiteral("BtnViewHelp"))->click();
  auto* help = view.findChild<QMessageBox*>(QStringLiteral("ProjectorViewHelp"));
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->text().startsWith(
      QString::fromUtf8(view::viewHelpText().data(), view::viewHelpText().size())));
}

}  // namespace
}  // namespace korvel2::testing
