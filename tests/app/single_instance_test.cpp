// A second start hands its file to the running instance over a local socket.
#include "app/single_instance.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QSignalSpy>
#include <QtEndian>
#include <fcntl.h>
#include <functional>
#include <future>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "editor/editor_view.h"
#include "sim/pty_simulator.h"
#include "specset/spec_file.h"
#include "tests/app/single_instance_fixture.h"

namespace vordane::test {
namespace {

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

// The user another program runs as: the system's "nobody".
constexpr uid_t kOtherUser = 65534;

sockaddr_un AddressOf(const QString& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray bytes = QFile::encodeName(path);
  std::copy_n(bytes.constData(),
              std::min<std::size_t>(static_cast<std::size_t>(bytes.size()), sizeof address.sun_path - 1),
              address.sun_path);
  return address;
}

// A program of another user: a forked child that becomes that user (BecomeOtherUser) where its body
// says, and tells the test how it goes one byte at a time. Being the child of a threaded process, its
// body makes system calls only and allocates nothing.
class OtherUsersProgram {
 public:
  template <typename Body>
  explicit OtherUsersProgram(Body body) {
    if (::pipe2(news_, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      body(news_[1]);
      ::_exit(0);
    }
    ::close(news_[1]);
  }
  ~OtherUsersProgram() {
    if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(news_[0]);
  }
  OtherUsersProgram(const OtherUsersProgram&) = delete;
  OtherUsersProgram& operator=(const OtherUsersProgram&) = delete;

  static bool BecomeOtherUser() {
    return ::setgroups(0, nullptr) == 0 && ::setgid(kOtherUser) == 0 && ::setuid(kOtherUser) == 0;
  }
  static void Say(int news, char what) { (void)!::write(news, &what, 1); }

  // Whether it has said something (or ended), waiting at most `waitMs` for it.
  bool HasNews(int waitMs) const {
    pollfd entry{news_[0], POLLIN, 0};
    return ::poll(&entry, 1, waitMs) == 1;
  }
  // What it says next, waiting for it; '?' when it ended without a word.
  char Next() const {
    char what = '?';
    return ::read(news_[0], &what, 1) == 1 ? what : '?';
  }

 private:
  int news_[2] = {-1, -1};
  pid_t pid_ = -1;
};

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

// The peer check against a real program of another user. Only the check stands in its way: the folder
// and the socket are opened to everyone.
TEST_F(SingleInstanceTest, AStartOfAnotherUserIsTurnedAway) {
  if (::geteuid() != 0) GTEST_SKIP() << "a program of another user is made by switching to that user, which needs root";
  SingleInstance running;
  ASSERT_TRUE(running.Listen(serverName_));
  running.Serve();
  ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0711), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(serverName_).constData(), 0777), 0);
  QSignalSpy activations(&running, &SingleInstance::activationRequested);
  QSignalSpy files(&running, &SingleInstance::fileReceived);
  const sockaddr_un address = AddressOf(serverName_);
  const QByteArray frame = QByteArray::fromHex("00000010") + "/plans/a.vrx2022";
  const OtherUsersProgram theirs([&](int news) {
    if (!OtherUsersProgram::BecomeOtherUser()) return OtherUsersProgram::Say(news, 'u');
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      return OtherUsersProgram::Say(news, 'c');
    }
    char answer = '-';  // stays so when the instance cuts the line off
    if (::send(fd, frame.constData(), static_cast<std::size_t>(frame.size()), MSG_NOSIGNAL) == frame.size()) {
      (void)!::read(fd, &answer, 1);
    }
    OtherUsersProgram::Say(news, answer);
  });
  // The instance answers from this thread's event loop.
  for (int turn = 0; turn < 1000 && !theirs.HasNews(10); ++turn) QCoreApplication::processEvents();
  ASSERT_TRUE(theirs.HasNews(0)) << "the other user's program never finished";
  EXPECT_EQ(theirs.Next(), '-') << "'+': served; 'u': no switch of user; 'c': the socket was out of its reach";
  EXPECT_EQ(activations.count(), 0);
  EXPECT_EQ(files.count(), 0);
}

// The other user listens on a socket whose file is this user's (made before the switch): only the
// listener's credentials, those of its listen(), tell whose it is.
TEST_F(SingleInstanceTest, AStartHandsNothingToAListenerOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "a program of another user is made by switching to that user, which needs root";
  const sockaddr_un address = AddressOf(serverName_);
  const OtherUsersProgram theirs([&](int news) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      return OtherUsersProgram::Say(news, 'b');
    }
    if (!OtherUsersProgram::BecomeOtherUser() || ::listen(fd, 2) != 0) return OtherUsersProgram::Say(news, 'u');
    OtherUsersProgram::Say(news, 'L');
    const int start = ::accept(fd, nullptr, nullptr);
    char frame[64];
    const ssize_t got = start < 0 ? -1 : ::read(start, frame, sizeof frame);
    if (got > 0) (void)!::send(start, "+", 1, MSG_NOSIGNAL);
    OtherUsersProgram::Say(news, got > 0 ? 'r' : '-');
  });
  ASSERT_EQ(theirs.Next(), 'L');
  ASSERT_EQ(QFileInfo(serverName_).ownerId(), ::getuid());
  EXPECT_FALSE(SingleInstance::HandToRunningInstance(serverName_, QStringLiteral("/plans/a.vrx2022")));
  // A knock of its own, so that the listener's accept returns even if the start never came.
  QLocalSocket knock;
  knock.connectToServer(serverName_);
  knock.waitForConnected(2000);
  knock.abort();
  EXPECT_EQ(theirs.Next(), '-') << "'r': the listener received the path";
}

// Another user holds the name with a listener that never answers and whose queue is full: a start does
// not connect to it at all (Qt would spend its whole wait trying again), and goes on by itself.
TEST_F(SingleInstanceTest, ANameAnotherUserHoldsIsNotApproached) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving the socket to another user needs root";
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray bytes = serverName_.toLocal8Bit();
  std::copy(bytes.begin(), bytes.end(), address.sun_path);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  ASSERT_EQ(::chown(bytes.constData(), 4242, 4242), 0);
  ASSERT_EQ(::chmod(bytes.constData(), 0777), 0);

  EXPECT_FALSE(SingleInstance::HandToRunningInstance(serverName_, QStringLiteral("/plans/a.vrx2022")));
  SingleInstance instance;
  EXPECT_FALSE(instance.Listen(serverName_));          // the name is theirs: the start goes on without it
  EXPECT_LT(::accept(listener, nullptr, nullptr), 0);  // nobody ever knocked
  EXPECT_EQ(errno, EAGAIN);
  ::close(listener);
}

// What a raw frame written to the running instance brings back: its answer, or nothing when it cut the
// line off.
QByteArray AnswerToFrame(const QString& serverName, const QByteArray& frame) {
  QLocalSocket socket;
  socket.connectToServer(serverName);
  if (!socket.waitForConnected(2000)) return "not connected";
  socket.write(frame);
  socket.flush();
  for (int turn = 0; turn < 1000 && socket.bytesAvailable() == 0 && socket.state() == QLocalSocket::ConnectedState;
       ++turn) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    socket.waitForReadyRead(10);
  }
  return socket.readAll();
}

// A path of up to 64 KiB is handed over; a longer one is not sent, and a frame that announces one is cut
// off without waiting for its bytes.
TEST_F(SingleInstanceTest, HandOverOfUpTo64KiBIsTakenALongerOneRefused) {
  SingleInstance running;
  ASSERT_TRUE(running.Listen(serverName_));
  running.Serve();
  struct Case {
    qsizetype bytes;
    bool taken;
  };
  for (const Case c : {Case{64 * 1024, true}, Case{64 * 1024 + 1, false}, Case{70 * 1024, false}}) {
    SCOPED_TRACE(c.bytes);
    const QString path = QLatin1Char('/') + QString(c.bytes - 1, QLatin1Char('a'));
    QByteArray frame(4, '\0');
    qToBigEndian(static_cast<quint32>(c.bytes), frame.data());
    frame += path.toUtf8();
    QSignalSpy files(&running, &SingleInstance::fileReceived);
    EXPECT_EQ(HandOverFromAnotherStart(serverName_, path), c.taken);
    EXPECT_EQ(AnswerToFrame(serverName_, frame), c.taken ? QByteArray("+") : QByteArray());
    EXPECT_EQ(files.count(), c.taken ? 2 : 0);
    for (const QList<QVariant>& signal : files) EXPECT_EQ(signal.at(0).toString(), path);
  }
  QSignalSpy files(&running, &SingleInstance::fileReceived);
  EXPECT_EQ(AnswerToFrame(serverName_, QByteArray::fromHex("7fffffff") + "/x"), QByteArray());
  EXPECT_EQ(files.count(), 0);
}

// The running instance may answer and go at once (it was closing): the answer still counts. Its end here
// is made with the system's calls alone, on a thread of its own.
TEST_F(SingleInstanceTest, AnswerOfAnInstanceThatClosesAtOnceCounts) {
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray bytes = serverName_.toLocal8Bit();
  ASSERT_LT(static_cast<std::size_t>(bytes.size()), sizeof address.sun_path);
  std::copy(bytes.begin(), bytes.end(), address.sun_path);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  const QByteArray path("/plans/a.vrx2022");
  std::future<QByteArray> received = std::async(std::launch::async, [listener, &path] {
    const int accepted = ::accept(listener, nullptr, nullptr);
    QByteArray frame(4 + path.size(), '\0');
    qsizetype got = 0;
    while (accepted >= 0 && got < frame.size()) {
      const ssize_t n = ::read(accepted, frame.data() + got, static_cast<std::size_t>(frame.size() - got));
      if (n <= 0) break;
      got += n;
    }
    if (accepted >= 0 && ::write(accepted, "+", 1) == 1) ::close(accepted);
    return frame.left(got);
  });
  EXPECT_TRUE(SingleInstance::HandToRunningInstance(serverName_, QString::fromUtf8(path)));
  EXPECT_EQ(received.get(), QByteArray::fromHex("00000010") + path);
  ::close(listener);
}

TEST(SingleInstanceName, LiesInAFolderNoOtherUserCanEnter) {
  const QFileInfo socket(SingleInstance::DefaultServerName());
  ASSERT_TRUE(socket.isAbsolute());
  const QFile::Permissions others =
      QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
  EXPECT_EQ(QFileInfo(socket.absolutePath()).permissions() & others, QFile::Permissions());
  EXPECT_EQ(QFileInfo(socket.absolutePath()).ownerId(), ::getuid());
}

TEST(SingleInstanceSocket, IsTheOwnersOnlyAndGoesWithTheInstance) {
  const QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString name = folder.filePath(QStringLiteral("instance"));
  {
    SingleInstance running;
    ASSERT_TRUE(running.Listen(name));
    const QFileInfo socket(name);
    ASSERT_TRUE(socket.exists());
    // Qt makes it 0700; what counts is that neither the group nor others may connect.
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(socket.permissions() & others, QFile::Permissions());
    EXPECT_TRUE(socket.permissions() & QFile::WriteOwner);
    // The folder it was made in first is gone again.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("instance")});
  }
  EXPECT_FALSE(QFileInfo::exists(name));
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

// The program with a device, serving hand-overs, and a file to hand over whose name holds a line break.
class HandOverWaitTest : public SingleInstanceTest {
 protected:
  void SetUp() override {
    handed_ = WriteFile(QStringLiteral("handed\nover.vrx2022"), WorkedExampleBytes());
    ASSERT_NO_FATAL_FAILURE(Launch());
  }

  // A fresh start of the program with a fresh device; its document is modified.
  void Launch() {
    running_.reset();
    app_.reset();
    sim::SimDevice simulated;
    simulated.SetIdentity("ABC", "2.0");
    device_ = sim::PtySimulator::Start(std::move(simulated));
    ASSERT_TRUE(device_);
    prompts_ = FakePrompts();
    Start({}, std::make_unique<NamedPortFinder>(device_->path()));
    running_ = std::make_unique<SingleInstance>();
    ASSERT_TRUE(running_->Listen(serverName_));
    app_->AcceptHandOvers(*running_);
    app_->document().models[0].SetNameText("edited");
    app_->document().setModifiedFlag();
    prompts_.log.clear();
  }

  bool Opened() { return app_->document().pathName() == handed_; }
  void Click(int control) { app_->view()->controls().get<QPushButton>(control)->click(); }

  std::unique_ptr<sim::PtySimulator> device_;
  std::unique_ptr<SingleInstance> running_;
  QString handed_;
};

TEST_F(HandOverWaitTest, FileHandedOverWhileTheProgramIsBusyOpensOnlyOnceItIsIdle) {
  const QString saveQuestion = QString::fromUtf8("yesnocancel: 無題 への変更を保存しますか?");
  struct Case {
    const char* during;  // what is shown when the file comes
    std::function<void()> command;
  };
  const auto upload = [this] {
    prompts_.okCancelAnswers.push_back(true);
    Click(1035);
  };
  const Case cases[] = {
      {"progress: 装置の機種を読み込んで比較しています...", upload},
      {"okcancel: 全ての機種を書き込みます。よろしいですか?", upload},
      {"progress: 装置へ機種を書き込んでいます...", upload},
      {"warning: 書き込みました", upload},
      {"modal: 記録データ表示", [this] { Click(1043); }},
      {"open", [this] { Trigger(command::kFileOpen); }},
      {"modal: バージョン情報 set_vordane2022", [this] { Trigger(command::kAppAbout); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.during);
    ASSERT_NO_FATAL_FAILURE(Launch());
    int handOvers = 0;
    prompts_.whileShown = [&](const QString& what) {
      if (!what.startsWith(QString::fromUtf8(c.during))) return;
      EXPECT_TRUE(HandOverFromAnotherStart(serverName_, handed_));
      ++handOvers;
      EXPECT_FALSE(Opened()) << "opened inside " << what.toStdString();
    };
    c.command();
    prompts_.whileShown = nullptr;
    ASSERT_EQ(handOvers, 1) << prompts_.log.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(prompts_.log.contains(saveQuestion));

    // Back at the idle window: the file opens, with the question for the modified document.
    prompts_.yesNoCancelAnswers.push_back(Prompts::SaveChoice::No);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Opened());
    EXPECT_EQ(prompts_.log.constLast(), saveQuestion);
    EXPECT_EQ(StoreSpecFile(app_->document()), WorkedExampleBytes());
    EXPECT_EQ(Caption(), QString::fromUtf8("handed\nover.vrx2022 - set_vordane2022"));
  }
}

TEST_F(HandOverWaitTest, FileHandedOverDuringTheSaveQuestionWaitsForTheCommandThatAsked) {
  // New asks about the modified document; the file comes meanwhile and opens after New is done.
  prompts_.yesNoCancelAnswers.push_back(Prompts::SaveChoice::No);
  bool openedDuring = false;
  prompts_.whileShown = [&](const QString& what) {
    if (!what.startsWith(QStringLiteral("yesnocancel: "))) return;
    prompts_.whileShown = nullptr;
    EXPECT_TRUE(HandOverFromAnotherStart(serverName_, handed_));
    openedDuring = Opened();
  };
  Trigger(command::kFileNew);
  EXPECT_FALSE(openedDuring);
  EXPECT_EQ(Caption(), QString::fromUtf8("無題 - set_vordane2022"));
  QCoreApplication::processEvents();
  EXPECT_TRUE(Opened());
  // New left the document unmodified: no second question.
  EXPECT_EQ(prompts_.log.filter(QStringLiteral("yesnocancel")),
            QStringList{QString::fromUtf8("yesnocancel: 無題 への変更を保存しますか?")});
}

TEST_F(HandOverWaitTest, FileHandedOverWhileAMenuIsOpenWaitsUntilItCloses) {
  frame().show();
  frame().fileMenu()->popup(frame().mapToGlobal(QPoint(0, 0)));
  ASSERT_EQ(QApplication::activePopupWidget(), frame().fileMenu());
  EXPECT_TRUE(HandOverFromAnotherStart(serverName_, handed_));
  QCoreApplication::processEvents();
  EXPECT_FALSE(Opened());
  EXPECT_TRUE(prompts_.log.isEmpty());

  prompts_.yesNoCancelAnswers.push_back(Prompts::SaveChoice::No);
  frame().fileMenu()->close();
  EXPECT_TRUE(QTest::qWaitFor([this] { return Opened(); }, 10000));
}

TEST_F(HandOverWaitTest, FilesHandedOverTogetherOpenInTurn) {
  const QString second = WriteFile(QStringLiteral("second.vrx2022"), WorkedExampleBytes());
  prompts_.whileShown = [&](const QString&) {
    prompts_.whileShown = nullptr;
    EXPECT_TRUE(HandOverFromAnotherStart(serverName_, handed_));
    EXPECT_TRUE(HandOverFromAnotherStart(serverName_, second));
  };
  prompts_.yesNoCancelAnswers.push_back(Prompts::SaveChoice::No);
  Trigger(command::kAppAbout);
  QCoreApplication::processEvents();
  EXPECT_EQ(app_->document().pathName(), second);
  EXPECT_EQ(app_->recentFiles().files().mid(0, 2), (QStringList{second, handed_}));
}

}  // namespace
}  // namespace vordane::test
