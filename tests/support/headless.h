#pragma once
// Every test process runs headless whether ctest, a shell or another test started it: Qt's offscreen
// platform unless the environment names another, which the programs a test starts inherit.

#include <QtGlobal>

namespace vordane::test {

inline void UseHeadlessPlatform() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

}  // namespace vordane::test
