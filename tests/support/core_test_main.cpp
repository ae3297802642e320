// Test entry for core tests: a QCoreApplication gives QSerialPort and timers their event dispatcher.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "tests/support/test_environment.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!GTEST_FLAG_GET(list_tests) && !vordane::test::HasTestEnvironment()) return 1;
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
