// A second start hands its file to the running instance over a local socket.
#include "app/single_instance.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSignalSpy>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "tests/app/shell_fixture.h"

namespace vordane::test {
namespace {

// The second start runs on its own thread, as it would in its own process; the running instance
// answers from this thread's event loop.
bool HandOverFromAnotherStart(const QString& serverName, const QString& file) {
  std::future<bool> handedOver = std::async(std::launch::async, [&] {
    return SingleInstance::HandToRunningInstance(serverName, file);
  });
  while (handedOver.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  const bool result = handedOver.get();
  QCoreApplication::processEvents();  // what the answer queued
  return result;
}

// What a crashed instance leaves behind: the socket's file, with nobody listening on it.
void LeaveStaleSocket(const QString& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray bytes = path.toLocal8Bit();
  ASSERT_LT(static_cast<std::size_t>(bytes.size()), sizeof address.sun_path);
  std::copy(bytes.begin(), bytes.end(), address.sun_path);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  ASSERT_TRUE(QFile::exists(path));
}

class SingleInstanceTest : public ShellTest {
 protected:
  QString serverName_ = dir_.filePath(QStringLiteral("instance"));
};

TEST_F(SingleInstanceTest, RunningInstanceTakesTheFileOrJustComesToTheFront) {
  struct Case {
    const char* what;
    QString file;
  };
  const Case cases[] = {{"a file", QStringLiteral("/some where/例.vrx2022")}, {"no file", QString()}};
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

TEST_F(SingleInstanceTest, OnlyALiveInstanceKeepsTheName) {
  // Nobody there: the start goes on by itself.
  EXPECT_FALSE(HandOverFromAnotherStart(serverName_, QStringLiteral("/a.vrx2022")));

  // A socket left by a crashed instance does not block the next start.
  LeaveStaleSocket(serverName_);
  EXPECT_FALSE(HandOverFromAnotherStart(serverName_, QString()));
  SingleInstance next;
  ASSERT_TRUE(next.Listen(serverName_));
  next.Serve();

  // A live one does: a start that lost the race is told so, and the live one stays reachable.
  SingleInstance late;
  EXPECT_FALSE(late.Listen(serverName_));
  EXPECT_TRUE(HandOverFromAnotherStart(serverName_, QString()));
}

TEST(SingleInstanceName, LiesInAFolderNoOtherUserCanEnter) {
  const QFileInfo socket(SingleInstance::DefaultServerName());
  ASSERT_TRUE(socket.isAbsolute());
  const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::WriteOther | QFile::ExeOther;
  EXPECT_EQ(QFileInfo(socket.absolutePath()).permissions() & others, QFile::Permissions());
  EXPECT_EQ(QFileInfo(socket.absolutePath()).ownerId(), ::getuid());
}

TEST_F(SingleInstanceTest, HandedOverFileOpensAsOpenDoesWithTheSaveQuestion) {
  Start();
  SingleInstance running;
  ASSERT_TRUE(running.Listen(serverName_));
  app_->AcceptHandOvers(running);
  const QString example = WriteFile(QStringLiteral("example.vrx2022"), WorkedExampleBytes());

  app_->document().models[0].SetNameText("edited");
  app_->document().setModifiedFlag();
  prompts_.yesNoCancelAnswers.push_back(Prompts::SaveChoice::Cancel);
  EXPECT_TRUE(HandOverFromAnotherStart(serverName_, example));
  EXPECT_EQ(prompts_.log, QStringList{QString::fromUtf8("yesnocancel: 無題 への変更を保存しますか?")});
  EXPECT_EQ(app_->document().models[0].NameText(), "edited");

  prompts_.log.clear();
  prompts_.yesNoCancelAnswers.push_back(Prompts::SaveChoice::No);
  EXPECT_TRUE(HandOverFromAnotherStart(serverName_, example));
  EXPECT_EQ(prompts_.log.size(), 1);
  EXPECT_EQ(app_->document().pathName(), example);
  EXPECT_EQ(static_cast<SpecSet&>(app_->document()), WorkedExampleSet());
  EXPECT_EQ(Caption(), QString::fromUtf8("example.vrx2022 - set_vordane2022"));
  EXPECT_TRUE(frame().isVisible());
}

}  // namespace
}  // namespace vordane::test
