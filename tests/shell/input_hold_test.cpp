// Input held off while the window waits for the box: clicks, keys and closing wait for the end.

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <optional>

#include "input_hold.h"

namespace korvel2::testing {
namespace {

TEST(InputHoldTest, DropsClicksKeysAndCloseOnlyWhileHeld) {
  QWidget window;
  auto* button = new QPushButton(QStringLiteral("Reset"), &window);
  auto* edit = new QLineEdit(&window);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  window.show();

  {
    std::optional<InputHold> outer(std::in_place);
    const InputHold inner;  // holds nest: the outer one going first keeps input held
    outer.reset();
    EXPECT_TRUE(InputHold::active());
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClicks(edit, QStringLiteral("12"));
    QCloseEvent close;
    QCoreApplication::sendEvent(&window, &close);
    EXPECT_FALSE(close.isAccepted());
  }
  EXPECT_FALSE(InputHold::active());
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(edit->text().isEmpty());

  QTest::mouseClick(button, Qt::LeftButton);
  QTest::keyClicks(edit, QStringLiteral("12"));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(edit->text(), QStringLiteral("12"));
}

}  // namespace
}  // namespace korvel2::testing
