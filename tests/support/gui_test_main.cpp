// Test entry for widget tests: headless, and with private settings and data folders so that the
// recent-file list and the inspection archive of a test never touch the user's own.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/headless.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  vordane::test::UseHeadlessPlatform();
  QTemporaryDir settingsHome;
  qputenv("XDG_CONFIG_HOME", settingsHome.path().toLocal8Bit());
  QTemporaryDir dataHome;
  qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
