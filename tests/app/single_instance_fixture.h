#pragma once
// The running instance and a second start of the program, for the tests of the single instance: the
// second start runs on its own thread, as it would in its own process, and the running instance answers
// from the test's event loop.

#include <QCoreApplication>
#include <QString>
#include <chrono>
#include <future>

#include "app/single_instance.h"
#include "tests/app/shell_fixture.h"

namespace vordane::test {

// Hands `file` over from another start.
inline bool HandOverFromAnotherStart(const QString& serverName, const QString& file,
                                     SingleInstance::UserId trustedUser = SingleInstance::CurrentUser()) {
  std::future<bool> handedOver = std::async(
      std::launch::async, [&] { return SingleInstance::HandToRunningInstance(serverName, file, trustedUser); });
  while (handedOver.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  const bool result = handedOver.get();
  QCoreApplication::processEvents();  // what the answer queued
  return result;
}

class SingleInstanceTest : public ShellTest {
 protected:
  QString serverName_ = dir_.filePath(QStringLiteral("instance"));
};

}  // namespace vordane::test
