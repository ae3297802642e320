// Test entry for core tests: a QCoreApplication gives QSerialPort and timers their event dispatcher.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "tests/support/headless.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  vordane::test::UseHeadlessPlatform();
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
