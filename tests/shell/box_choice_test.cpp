// Several boxes through the window's own controls: Connect asks which box, Cancel connects
// nothing, the chosen box is the one opened, and a window held to one box never asks.

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QListWidget>

#include "box_choice_dialog.h"
#include "link_services.h"
#include "shell_test_support.h"

namespace korvel2::testing {
namespace {

LinkServices twoVirtualBoxes(const std::string& heldSerial = {}) {
  LinkServices services = virtualBoxLinkServices(std::make_unique<link::SystemClock>(),
                                                 sim::VirtualBoxTiming::instant(), {}, 2);
  services.heldSerial = heldSerial;
  return services;
}

// Clicks Connect once the window has looked for boxes and found one, and returns the question
// it asks, if any.
BoxChoiceDialog* clickConnect(TMainForm& window) {
  auto& linkButton = control<QPushButton>(window, "LinkBtn");
  EXPECT_TRUE(waitFor([&] {
    return linkButton.isEnabled() && !window.Connected() && window.statusText().startsWith("Box found");
  }));
  linkButton.click();
  QCoreApplication::processEvents();
  return window.findChild<BoxChoiceDialog*>("BoxChoiceDialog");
}

QStringList listed(const BoxChoiceDialog& dialog) {
  QStringList rows;
  const auto& list = control<QListWidget>(dialog, "BoxList");
  for (int row = 0; row < list.count(); ++row) {
    rows << list.item(row)->text();
  }
  return rows;
}

void answer(BoxChoiceDialog& dialog, QDialogButtonBox::StandardButton button) {
  dialog.findChild<QDialogButtonBox*>()->button(button)->click();
}

TEST(BoxChoiceTest, ConnectAsksWhichBoxAndOpensTheOneChosen) {
  ProgramFolder folder;
  TMainForm window(folder.path(), twoVirtualBoxes());
  window.show();

  BoxChoiceDialog* question = clickConnect(window);
  ASSERT_NE(question, nullptr);
  EXPECT_TRUE(question->isVisible());
  EXPECT_EQ(question->windowModality(), Qt::WindowModal);
  EXPECT_EQ(listed(*question), (QStringList{"K2VIRTUAL0001", "K2VIRTUAL0002"}));
  EXPECT_EQ(question->chosenSerial(), "K2VIRTUAL0001") << "the first box is the default";
  EXPECT_FALSE(window.Connected()) << "nothing happens before the answer";

  // Cancel: nothing connected, and the next Connect asks again.
  answer(*question, QDialogButtonBox::Cancel);
  ASSERT_TRUE(waitFor([&] { return !window.findChild<BoxChoiceDialog*>("BoxChoiceDialog"); }));
  EXPECT_FALSE(window.Connected());

  question = clickConnect(window);
  ASSERT_NE(question, nullptr);
  control<QListWidget>(*question, "BoxList").setCurrentRow(1);
  answer(*question, QDialogButtonBox::Ok);
  ASSERT_TRUE(waitFor([&] { return window.ChannelMask() == 0b1111; }));
  EXPECT_EQ(window.deviceLink().BoxSerial(), "K2VIRTUAL0002");

  // Disconnected, the window takes any box again; the box it had shows its channels.
  control<QPushButton>(window, "LinkBtn").click();
  ASSERT_TRUE(waitFor([&] { return !window.Connected(); }));
  question = clickConnect(window);
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(listed(*question), (QStringList{"K2VIRTUAL0001", "K2VIRTUAL0002 (4 channels)"}));
  answer(*question, QDialogButtonBox::Ok);
  ASSERT_TRUE(waitFor([&] { return window.Connected() && window.ChannelMask() == 0b1111; }));
  EXPECT_EQ(window.deviceLink().BoxSerial(), "K2VIRTUAL0001");
}

TEST(BoxChoiceTest, AWindowHeldToABoxConnectsToItWithoutAsking) {
  ProgramFolder folder;
  TMainForm window(folder.path(), twoVirtualBoxes("K2VIRTUAL0002"));
  window.show();
  EXPECT_EQ(clickConnect(window), nullptr);
  ASSERT_TRUE(waitFor([&] { return window.ChannelMask() == 0b1111; }));
  EXPECT_EQ(window.deviceLink().BoxSerial(), "K2VIRTUAL0002");
}

}  // namespace
}  // namespace korvel2::testing
