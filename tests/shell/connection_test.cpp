// The connection through the window's own controls, against a virtual box.

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <chrono>

#include "link/hid_transport.h"
#include "link_services.h"
#include "shell_test_support.h"
#include "warp/warp_model.h"

namespace korvel2::testing {
namespace {

using namespace std::chrono_literals;

// Starts from the four-channel preset, clears every present flag, then sets only the listed
// channels; an empty list yields a box with no channel at all.
box::BoxConfig boxWithChannels(std::initializer_list<int> present) {
  box::BoxConfig config = box::BoxConfig::fourChannelPreset();
  for (int channel = 0; channel < 4; ++channel) {
    config.channels[channel].present = false;
  }
  for (int channel : present) {
    config.channels[channel].present = true;
  }
  return config;
}

// The look of a window without a box, whatever it showed before.
void expectUnconnectedLook(const WindowOnBox& window) {
  EXPECT_FALSE(window->Connected());
  EXPECT_EQ(window.control<QPushButton>("LinkBtn").text(), "Connect");
  EXPECT_EQ(window.control<QLabel>("ResInfo").text(), "^__^");
  EXPECT_EQ(window.control<QLabel>("STOutputRes").text(), "----x----");
  EXPECT_EQ(window.control<QLabel>("STInputRes").text(), "----x----");
  const auto& pages = window.control<QTabWidget>("PCMain");
  // However the window was left, it goes back to the warp adjustment page with both edge-blend
  // tabs visible again.
  EXPECT_EQ(pages.currentIndex(), TMainForm::kWarpAdjustPage);
  EXPECT_TRUE(pages.isTabVisible(TMainForm::kEdgeBlend1Page));
  EXPECT_TRUE(pages.isTabVisible(TMainForm::kEdgeBlend2Page));
  for (const QAbstractButton* button : window.control<QButtonGroup>("ChannelButtons").buttons()) {
    EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_FALSE(button->isChecked()) << button->objectName().toStdString();
  }
}

TEST(ConnectionTest, ConnectShowsTheBoxAndDisconnectReturnsItToNormal) {
  ProgramFolder folder;
  // Only channels 0 and 2 exist, so the disconnect below must return exactly these two to normal.
  auto window = folder.openWindow(boxWithChannels({0, 2}));
  window.connect();

  auto& linkButton = window.control<QPushButton>("LinkBtn");
  EXPECT_TRUE(window->Connected());
  EXPECT_EQ(linkButton.text(), "DisConnect");
  EXPECT_EQ(window.control<QLabel>("ResInfo").text(), "1920x1080");
  EXPECT_EQ(window.control<QLabel>("STOutputRes").text(), "1920x1080");
  EXPECT_EQ(window.control<QLabel>("STInputRes").text(), "1920x1080");
  EXPECT_TRUE(window.control<QAbstractButton>("BtnCh1").isChecked());
  const QString log = window.control<QPlainTextEdit>("TntMemo1").toPlainText();
  EXPECT_TRUE(log.contains("VID:0416 PID:FE01\nDev->Caps.OutputReportByteLength:0201\n"))
      << log.toStdString();
  // The version line arrives after the connection is made, so the log is polled rather than read
  // once.
  EXPECT_TRUE(waitFor([&] {
    return window.control<QPlainTextEdit>("TntMemo1").toPlainText().contains("Ver :517");
  }));

  // Leave it somewhere else than the first page, with a register value shown.
  window.control<QTabWidget>("PCMain").setCurrentIndex(TMainForm::kUniformityPage);
  // A non-zero register cell, so the check after disconnecting shows that the grid is reset to
  // "00".
  window.control<QTableWidget>("RegGrid").item(3, 3)->setText("5A");
  window.clearReceived();
  // Time is read from the virtual clock, so the one-second rest is measured without a real wait.
  const auto before = window.clock->now();

  linkButton.click();
  ASSERT_TRUE(window.waitForRelease());

  // Plain state for the two channels whose buttons were enabled, then a second's rest.
  const auto normal = window.received(0x2001);
  // One plain-state write for each present channel, in ascending channel order.
  ASSERT_EQ(normal.size(), 2u);
  EXPECT_EQ(normal[0].bytes[link::offset::kChannel], 0);
  EXPECT_EQ(normal[1].bytes[link::offset::kChannel], 2);
  EXPECT_EQ(registerPairs(normal[0]), box::registers::backToNormal());
  // Besides those two writes the disconnect sends nothing else to the box.
  EXPECT_EQ(window.allReceived().size(), 2u);
  EXPECT_GE(window.clock->now() - before, 1s);
  expectUnconnectedLook(window);
  EXPECT_TRUE(linkButton.isEnabled());
  EXPECT_EQ(window.control<QTableWidget>("RegGrid").item(3, 3)->text(), "00");
}

TEST(ConnectionTest, UnpluggingTheBoxEndsTheConnectionAndPluggingItInOffersItAgain) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.connect();
  window.control<QTabWidget>("PCMain").setCurrentIndex(TMainForm::kVideoWallPage);
  window.clearReceived();

  window.box->unplug();
  ASSERT_TRUE(waitFor([&] { return !window->Connected(); }));

  expectUnconnectedLook(window);
  // With no box plugged in there is nothing to connect to, so the link button stays disabled until
  // the plug below.
  EXPECT_FALSE(window.control<QPushButton>("LinkBtn").isEnabled());
  EXPECT_TRUE(window.received(0x2001).empty()) << "a box that is gone is not returned to normal";

  window.box->plug();
  EXPECT_TRUE(waitFor([&] { return window.control<QPushButton>("LinkBtn").isEnabled(); }));
}

// Another HID device arriving and leaving (a presenter, a keyboard) leaves the box connected and
// the undo history whole; the box's own removal still ends the connection.
TEST(ConnectionTest, AnotherHidDeviceComingAndGoingKeepsTheBoxAndTheUndoHistory) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.connect();
  // One grid step gives an undo depth of 1; settleLink lets its transfer finish before the depth
  // is read.
  window.control<QPushButton>("BtnGridDown").click();
  window.settleLink();
  const std::size_t depth = window->warpModel().channel(0).UndoStack.depth();
  ASSERT_EQ(depth, 1u);

  // One change with a vendor and product pair and one unknown change; neither of them is the box.
  for (const link::HidDeviceChange& other :
       {link::HidDeviceChange::of(0x046D, 0xC52B), link::HidDeviceChange::unknown()}) {
    window.box->announceDeviceChange(other);
    window.settleLink();
    // Runs the queued notifications before the connection is checked, so a wrongful disconnect
    // would already show.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->Connected());
  }
  EXPECT_EQ(window->warpModel().channel(0).UndoStack.depth(), depth);
  window.clearReceived();
  window.control<QPushButton>("BtnUndo").click();
  // The undo still sends one 0x1003 report, so the link to the box stayed usable through both
  // changes.
  EXPECT_EQ(window.received(0x1003).size(), 1u) << "the undo reaches the box";

  window.box->unplug();
  ASSERT_TRUE(waitFor([&] { return !window->Connected(); }));
}

// The warning must come up without freezing the window, and a single failure must not drop the
// connection.
TEST(ConnectionTest, ABoxThatStopsAnsweringIsReportedWithoutBlockingTheWindow) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.connect();
  window.box->faults().stopAnswering();

  window.control<QAbstractButton>("BtnCh2").click();
  ASSERT_TRUE(window->deviceLink().TransferBusy());
  // Moves the virtual clock past the reply timeout so the timeout fires at once instead of after a
  // real wait.
  window.clock->advance(link::DeviceLink::kReplyTimeout + 1s);

  QMessageBox* warning = window.shownWarning();
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(warning->text(), "The box did not answer (XTable chunk 0).");
  // A non-modal box leaves the main window usable while the warning is shown.
  EXPECT_EQ(warning->windowModality(), Qt::NonModal);
  // The link tries to resynchronise (version requests, also unanswered) and then goes on; the
  // user has been told once.
  EXPECT_TRUE(waitFor([&] {
    // Each poll moves the clock on another second, so the unanswered version requests time out one
    // after another.
    window.clock->advance(1s);
    return !window->deviceLink().TransferBusy();
  }));
  // The same text as before, naming chunk 0, so the later timeouts did not replace the first
  // message.
  EXPECT_EQ(warning->text(), "The box did not answer (XTable chunk 0).");
  EXPECT_TRUE(window->Connected());
}

// `korvel2 --virtual-box` runs on this box: present at once, four channels, edge blending.
TEST(ConnectionTest, TheVirtualBoxOptionOffersAFourChannelBox) {
  ProgramFolder folder;
  // Built straight on the virtual-box link services instead of through openWindow, as the
  // command-line option does.
  TMainForm window(folder.path(), virtualBoxLinkServices());
  auto& linkButton = control<QPushButton>(window, "LinkBtn");
  // The edge-blend tab becomes visible once the box is known, so the click below waits for that.
  ASSERT_TRUE(waitFor([&] {
    return control<QTabWidget>(window, "PCMain").isTabVisible(TMainForm::kEdgeBlend1Page);
  }));
  ASSERT_TRUE(linkButton.isEnabled());

  linkButton.click();

  // A mask of 0b1111 means all four channels were set up.
  ASSERT_TRUE(waitFor([&] { return window.ChannelMask() == 0b1111; }));
  EXPECT_TRUE(control<QTabWidget>(window, "PCMain").isTabVisible(TMainForm::kEdgeBlend1Page));
  EXPECT_EQ(control<QLabel>(window, "ResInfo").text(), "1920x1080");
}

}  // namespace
}  // namespace korvel2::testing
