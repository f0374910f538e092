// Save to Box and the profiles through the window's buttons, against a virtual box.

#include <gtest/gtest.h>

#include <QRadioButton>
#include <string>

#include "shell_test_support.h"

namespace korvel2::testing {
namespace {

// Command word of the save that stores the channel's tables in a slot; it is the thirteenth report
// of each save.
constexpr std::uint32_t kSaveWarpMap = 0x0401;
constexpr std::uint32_t kParameterCommand = 0x3001;

// Reads exactly ten characters from the report's payload, so whatever follows them in the payload
// is never compared.
std::string parameterText(const sim::ReceivedReport& report) {
  const auto* text = reinterpret_cast<const char*>(&report.bytes[link::offset::kPayload]);
  return std::string(text, 10);  // "S00WPM+015" without CR LF
}

// The second click comes while the first save is still streaming, and it must be queued behind
// that save rather than mixed into it.
TEST(BoxStorageTest, SaveToBoxTenSavesTheChannelInSlot9AndASecondClickWaitsItsTurn) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.connect();
  window.switchTo(2);
  window.clearReceived();

  window.control<QPushButton>("BtnSaveMap9").click();
  // Without this check the second click could land after the first save had ended, and the
  // queueing would go untested.
  ASSERT_TRUE(window->deviceLink().TransferBusy());
  window.control<QPushButton>("BtnSaveMap3").click();  // while the first one runs

  // Each save whole, the second after the first: nothing of one gets between the other's steps.
  const auto reports = window.allReceived();
  // Six 0x1004 chunks, six 0x1005 chunks, the save command and the parameter command make 14
  // reports per save, so the two saves give 28.
  constexpr std::size_t kSave = 6u + 6u + 1u + 1u;
  ASSERT_EQ(reports.size(), 2 * kSave);
  struct Save {
    std::size_t start;
    int slot;
    const char* wpm;  // the slot's warp map made current: slot + 6
  };
  // The second save starts at index 14; slot 9 gives 9 + 6 = 15, hence "S00WPM+015", and slot 3
  // gives "S00WPM+009".
  for (const Save& save : {Save{0, 9, "S00WPM+015"}, Save{kSave, 3, "S00WPM+009"}}) {
    SCOPED_TRACE("slot " + std::to_string(save.slot));
    const std::size_t start = save.start;
    for (std::size_t chunk = 0; chunk < 6; ++chunk) {
      EXPECT_EQ(reports[start + chunk].commandWord(), 0x1004u);
      EXPECT_EQ(reports[start + 6 + chunk].commandWord(), 0x1005u);
    }
    EXPECT_EQ(reports[start + 12].commandWord(), kSaveWarpMap);
    // Channel 2 is the one made current by switchTo(2) above; both saves carry it.
    EXPECT_EQ(reports[start + 12].bytes[link::offset::kChannel], 2);
    EXPECT_EQ(reports[start + 12].bytes[link::offset::kParam1], save.slot);
    EXPECT_EQ(reports[start + 13].commandWord(), kParameterCommand);
    EXPECT_EQ(parameterText(reports[start + 13]), save.wpm);
  }
  // The box's own record must agree with the reports: both slots are stored and both hold channel
  // 2.
  window.box->inspect([](const box::BoxProtocol& box) {
    for (const int slot : {9, 3}) {
      EXPECT_TRUE(box.slot(slot).saved) << slot;
      EXPECT_EQ(box.slot(slot).channel, 2) << slot;
    }
  });
}

// The radio names run one above the profile number they send (RBProfileIdx3 sends 2); the first
// step clicks no radio and gets the default choice, profile 0.
TEST(BoxStorageTest, TheProfileButtonsSaveAndLoadTheChosenProfileOfTheChannel) {
  ProgramFolder folder;
  auto window = folder.openWindow();
  window.connect();
  window.switchTo(1);

  struct Step {
    const char* radio;  // nullptr: the one chosen before
    const char* button;
    std::uint32_t commandWord;
    int profile;
  };
  const Step steps[] = {
      {nullptr, "BtnSaveProfile", 0x0501, 0},
      {"RBProfileIdx3", "BtnSaveProfile", 0x0501, 2},
      {"RBProfileIdx5", "BtnLoadProfile", 0x0502, 4},
      {"RBProfileIdx1", "BtnLoadProfile", 0x0502, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.button) + " with profile " + std::to_string(step.profile));
    // Cleared for each step, so the single report counted below is that step's click alone.
    window.clearReceived();
    if (step.radio != nullptr) {
      window.control<QRadioButton>(step.radio).click();
    }
    window.control<QPushButton>(step.button).click();
    const auto reports = window.allReceived();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].commandWord(), step.commandWord);
    EXPECT_EQ(reports[0].bytes[link::offset::kChannel], 1);
    EXPECT_EQ(reports[0].bytes[link::offset::kParam1], step.profile);
  }
}

}  // namespace
}  // namespace korvel2::testing
