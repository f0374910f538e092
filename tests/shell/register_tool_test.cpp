// The register tool through its own controls, against a virtual box: reading a bank, editing
// a cell, toggling a bit, and the views of the selected register.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimer>

#include "shell_test_support.h"
#include "start_options.h"

namespace korvel2::testing {
namespace {

constexpr std::uint32_t kRegisterWrite = 0x2001;
constexpr std::uint32_t kRegisterRead = 0x2002;

// The addresses a RegisterRead asks for.
std::vector<int> readAddresses(const sim::ReceivedReport& report) {
  std::vector<int> addresses;
  for (int i = 0; i < report.bytes[link::offset::kParam1]; ++i) {
    addresses.push_back(report.bytes[link::offset::kPayload + 2 * static_cast<std::size_t>(i)]);
  }
  return addresses;
}

class RegisterToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.connect();
    // While the tool waits for a reply, the box's acknowledgement of any register write makes it
    // read the selected register back. A channel switch ends with an acknowledged transfer,
    // answered after the connection's own register writes, so none of theirs is left on its way.
    window.switchTo(1);
    window->showRegisterTool();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window.control<QTabWidget>("PCMain").setCurrentIndex(TMainForm::kRegisterPage);
    window.clearReceived();
  }

  QTableWidget& grid() const { return window.control<QTableWidget>("RegGrid"); }
  QString cell(int column, int row) const { return grid().item(row, column)->text(); }

  // Types `text` into the selected cell as a user does, then Enter when `confirm`.
  void typeIntoCell(int column, int row, const QString& text, bool confirm) const {
    grid().setFocus();
    grid().setCurrentCell(row, column);
    // The first key opens the cell's editor, which takes the keys after it.
    QTest::keyClicks(&grid(), text.left(1));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(editor != nullptr && editor != &grid()) << "typing opens the cell editor";
    QTest::keyClicks(editor, text.mid(1));
    if (confirm) {
      QTest::keyClick(editor, Qt::Key_Return);
    } else {
      grid().setFocus();  // leaving the editor hands its text to the grid
    }
    QCoreApplication::processEvents();  // the grid takes the edit in a queued call
  }

  bool readBackArrived() const {
    return !window->deviceLink().RegisterReplyPending() && window.receivedAny(kRegisterRead);
  }

  ProgramFolder folder;
  WindowOnBox window = folder.openWindow();
};

TEST_F(RegisterToolTest, ReadCurrentBankReadsBothHalvesOfTheBankInTheGrid) {
  grid().item(1, 1)->setText(QStringLiteral("03"));  // bank 3: the cursor registers
  window.control<QPushButton>("BtnReadBank").click();
  ASSERT_TRUE(waitFor([&] { return window.received(kRegisterRead).size() == 2; }));
  ASSERT_TRUE(waitFor([&] { return !window->deviceLink().RegisterReplyPending(); }));

  const auto reads = window.received(kRegisterRead);
  EXPECT_EQ(reads[0].bytes[link::offset::kParam2], 3);
  EXPECT_EQ(reads[1].bytes[link::offset::kParam2], 3);
  const std::vector<int> lower = readAddresses(reads[0]);
  const std::vector<int> upper = readAddresses(reads[1]);
  ASSERT_EQ(lower.size(), 128u);
  ASSERT_EQ(upper.size(), 127u);
  EXPECT_EQ(lower.front(), 0x00);
  EXPECT_EQ(lower.back(), 0x7F);
  EXPECT_EQ(upper.front(), 0x81);
  EXPECT_EQ(upper.back(), 0xFF);
  // The connection showed the cursor: register 0x40 of bank 3 holds 0x8B.
  EXPECT_EQ(cell(1, 5), QStringLiteral("8B"));
  EXPECT_EQ(cell(1, 1), QStringLiteral("03"));  // the bank-select register reads back as its bank
}

TEST_F(RegisterToolTest, AConfirmedEditWritesTheRegisterAndShowsWhatTheBoxHolds) {
  const struct {
    const char* typed;
    int written;
    const char* shown;
  } cases[] = {{"5", 0x05, "05"}, {"a7", 0xA7, "A7"}, {"1FF", 0x00, "00"}, {"zz", 0x00, "00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    window.clearReceived();
    typeIntoCell(3, 2, QString::fromLatin1(c.typed), true);
    const auto writes = window.received(kRegisterWrite);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(registerPairs(writes[0]),
              (std::vector<box::RegisterPair>{{0x12, static_cast<std::uint8_t>(c.written)}}));
    ASSERT_TRUE(waitFor([&] { return readBackArrived(); }));
    EXPECT_EQ(readAddresses(window.received(kRegisterRead).at(0)), std::vector<int>{0x12});
    EXPECT_EQ(cell(3, 2), QString::fromLatin1(c.shown));
  }

  window.clearReceived();
  typeIntoCell(4, 2, QStringLiteral("42"), false);
  EXPECT_TRUE(window.allReceived().empty()) << "typing without Enter sends nothing";
  EXPECT_EQ(cell(4, 2), QStringLiteral("42"));
}

TEST_F(RegisterToolTest, ABitBoxWritesTheRegisterWithThatBitChanged) {
  grid().item(2, 1)->setText(QStringLiteral("80"));  // register 0x10
  grid().setCurrentCell(2, 1);
  EXPECT_TRUE(window.control<QCheckBox>("CBBit7").isChecked());
  EXPECT_FALSE(window.control<QCheckBox>("CBBit0").isChecked());
  EXPECT_TRUE(window.allReceived().empty()) << "selecting ticks the boxes and sends nothing";

  window.control<QCheckBox>("CBBit0").click();
  EXPECT_EQ(cell(1, 2), QStringLiteral("80")) << "shows the new value once the box has it";
  const auto writes = window.received(kRegisterWrite);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(registerPairs(writes[0]), (std::vector<box::RegisterPair>{{0x10, 0x81}}));
  ASSERT_TRUE(waitFor([&] { return readBackArrived(); }));
  EXPECT_EQ(cell(1, 2), QStringLiteral("81"));
}

// A cell typed without Enter can hold text that is no number. Whatever reads it stops there:
// the error box says why, nothing is sent, and the bit boxes stay held until a selection of a
// cell that is a number gets through.
TEST_F(RegisterToolTest, ACellThatIsNoNumberIsReportedAndNothingIsSent) {
  QStringList errors;
  const auto answeringErrorBoxes = [&](const std::function<void()>& action) {
    QTimer::singleShot(0, [&errors] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        errors << (box->icon() == QMessageBox::Critical ? box->text() : "(not an error box)");
        box->accept();
      }
    });
    action();
    QCoreApplication::processEvents();
  };
  grid().item(2, 1)->setText(QStringLiteral("m"));  // register 0x10
  grid().item(1, 1)->setText(QStringLiteral("g"));  // the bank

  answeringErrorBoxes([&] { grid().setCurrentCell(2, 1); });
  answeringErrorBoxes([&] { window.control<QPushButton>("BtnReadBank").click(); });
  answeringErrorBoxes([&] { window.control<QCheckBox>("CBBit0").click(); });

  EXPECT_EQ(errors, (QStringList{"'0xm' is not a valid integer value",
                                 "'0xg' is not a valid integer value"}));
  EXPECT_TRUE(window.allReceived().empty());
  // The write's read-back reads the bank cell as well: it holds a number again too.
  grid().item(1, 1)->setText(QStringLiteral("00"));
  grid().item(2, 1)->setText(QStringLiteral("80"));
  grid().setCurrentCell(3, 1);
  grid().setCurrentCell(2, 1);
  window.control<QCheckBox>("CBBit0").click();
  EXPECT_EQ(window.received(kRegisterWrite).size(), 1u) << "the bit boxes work again";
}

TEST_F(RegisterToolTest, SelectingACellShowsItsAddressBitsAndTheBytesFromIt) {
  const char* texts[] = {"34", "12", "FF", "00"};
  for (int i = 0; i < 4; ++i) {
    grid().item(2, 3 + i)->setText(QString::fromLatin1(texts[i]));
  }
  grid().setCurrentCell(2, 3);
  EXPECT_EQ(window.control<QLabel>("STAddr").text(), QStringLiteral("0x12"));
  EXPECT_EQ(window.control<QLabel>("STValue").text(), QStringLiteral("0x34"));
  EXPECT_EQ(window.control<QLabel>("STRaw2Bytes").text(), QStringLiteral("12 34"));
  EXPECT_EQ(window.control<QLabel>("STDec2Bytes").text(), QStringLiteral("4660"));
  EXPECT_EQ(window.control<QLabel>("STRaw4Bytes").text(), QStringLiteral("00 FF 12 34"));
  EXPECT_EQ(window.control<QLabel>("STDec4Bytes").text(), QStringLiteral("16716340"));
  EXPECT_TRUE(window.control<QPlainTextEdit>("TntMemo1").toPlainText().endsWith("C:3 R:2"));

  // The last register takes its following bytes from the first ones.
  grid().item(16, 16)->setText(QStringLiteral("01"));
  grid().item(1, 1)->setText(QStringLiteral("02"));
  grid().setCurrentCell(16, 16);
  EXPECT_EQ(window.control<QLabel>("STRaw2Bytes").text(), QStringLiteral("02 01"));
}

TEST_F(RegisterToolTest, IntToHexShowsTheNumberInHexadecimal) {
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {{"255", "000000FF"},
               {"-1", "FFFFFFFFFFFFFFFF"},
               {"4294967296", "100000000"},
               {"abc", "00000000"},
               {"", "00000000"}};
  auto& edit = window.control<QLineEdit>("EdIntToHex");
  for (const auto& c : cases) {
    edit.setText(QStringLiteral("x"));
    edit.setText(QString::fromLatin1(c.typed));
    EXPECT_EQ(window.control<QLabel>("STIntToHex").text(), QString::fromLatin1(c.shown)) << c.typed;
  }
}

TEST(RegisterToolOptionTest, OnlyTheOptionShowsTheRegisterPage) {
  EXPECT_TRUE(parseStartOptions({"korvel2", "--register-tool"}).registerTool);
  EXPECT_FALSE(parseStartOptions({"korvel2", "--virtual-box"}).registerTool);
  EXPECT_TRUE(parseStartOptions({"korvel2", "--help"}).message.contains("--register-tool"));

  ProgramFolder folder;
  auto window = folder.openWindow();
  window.settle();
  auto& pages = window.control<QTabWidget>("PCMain");
  EXPECT_FALSE(pages.isTabVisible(TMainForm::kRegisterPage));
  EXPECT_FALSE(pages.isTabEnabled(TMainForm::kRegisterPage));
  window->showRegisterTool();
  EXPECT_TRUE(pages.isTabVisible(TMainForm::kRegisterPage));
  EXPECT_TRUE(pages.isTabEnabled(TMainForm::kRegisterPage));
  EXPECT_EQ(pages.currentIndex(), TMainForm::kWarpAdjustPage) << "nothing else changes";
}

}  // namespace
}  // namespace korvel2::testing
