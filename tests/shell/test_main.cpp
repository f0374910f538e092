// Runs the shell tests inside the program's own application object, so exceptions escaping
// handlers take the same path as in the program. Widgets run on the offscreen platform.

#include <gtest/gtest.h>

#include "application.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  korvel2::Application application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
