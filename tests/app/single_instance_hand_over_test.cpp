// A second start hands its file to the running instance, and only between the same user's programs:
// the cases that need nothing but the single instance itself, on every system.
#include <QSignalSpy>

#include "tests/app/single_instance_fixture.h"

namespace vordane::test {
namespace {

TEST_F(SingleInstanceTest, RunningInstanceTakesTheFileOrJustComesToTheFront) {
  struct Case {
    const char* what;
    QString file;
  };
  const Case cases[] = {
      {"a file", QStringLiteral("/some where/例.vrx2022")},
      {"no file", QString()},
      {"a name with line breaks", QStringLiteral("/some\nwhere/a\n\nb.vrx2022")},
      {"a name that starts with a line break", QStringLiteral("\n/x.vrx2022")},
  };
  SingleInstance running;
  ASSERT_TRUE(running.Listen(serverName_));
  running.Serve();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QSignalSpy activations(&running, &SingleInstance::activationRequested);
    QSignalSpy files(&running, &SingleInstance::fileReceived);
    EXPECT_TRUE(HandOverFromAnotherStart(serverName_, c.file));
    EXPECT_EQ(activations.count(), 1);
    QStringList received;
    for (const QList<QVariant>& signal : files) received.append(signal.at(0).toString());
    EXPECT_EQ(received, c.file.isEmpty() ? QStringList() : QStringList{c.file});
  }
}

TEST_F(SingleInstanceTest, HandOverThatArrivesDuringStartUpIsTakenOnceServing) {
  SingleInstance running;
  ASSERT_TRUE(running.Listen(serverName_));
  QSignalSpy files(&running, &SingleInstance::fileReceived);
  std::future<bool> handedOver = std::async(std::launch::async, [this] {
    return SingleInstance::HandToRunningInstance(serverName_, QStringLiteral("/early.vrx2022"));
  });
  // Start-up goes on (its event loop runs) until the line is in; nothing is taken before Serve.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(files.count(), 0);
  running.Serve();
  while (handedOver.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  EXPECT_TRUE(handedOver.get());
  ASSERT_EQ(files.count(), 1);
  EXPECT_EQ(files.at(0).at(0).toString(), QStringLiteral("/early.vrx2022"));
}

TEST_F(SingleInstanceTest, NothingPassesBetweenTwoUsers) {
  const SingleInstance::UserId someoneElse = SingleInstance::CurrentUser() + 1;
  const QString file = QStringLiteral("/private/plan.vrx2022");
  {
    // An instance of another user turns this user's start away: it learns nothing, and the start goes
    // on by itself.
    SingleInstance theirs(someoneElse);
    ASSERT_TRUE(theirs.Listen(serverName_));
    theirs.Serve();
    QSignalSpy activations(&theirs, &SingleInstance::activationRequested);
    QSignalSpy files(&theirs, &SingleInstance::fileReceived);
    EXPECT_FALSE(HandOverFromAnotherStart(serverName_, file));
    EXPECT_EQ(activations.count(), 0);
    EXPECT_EQ(files.count(), 0);
  }
  {
    // A start never hands its file to a listener of another user.
    SingleInstance listener;
    ASSERT_TRUE(listener.Listen(serverName_));
    listener.Serve();
    QSignalSpy activations(&listener, &SingleInstance::activationRequested);
    QSignalSpy files(&listener, &SingleInstance::fileReceived);
    EXPECT_FALSE(HandOverFromAnotherStart(serverName_, file, someoneElse));
    EXPECT_EQ(activations.count(), 0);
    EXPECT_EQ(files.count(), 0);
    // The same start of the listener's own user is served.
    EXPECT_TRUE(HandOverFromAnotherStart(serverName_, file));
    EXPECT_EQ(files.count(), 1);
  }
}

}  // namespace
}  // namespace vordane::test
