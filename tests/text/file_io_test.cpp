#include "text/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <thread>

#include "tests/support/qt_printers.h"

namespace vordane {
namespace {

using Bytes = std::vector<std::uint8_t>;

QString Denied(const QString& path) { return path + QString::fromUtf8(" へのアクセスは拒否されました。"); }
QString NotRegular(const QString& path) {
  return path + QString::fromUtf8(" は通常のファイルではないため、書き込めません。");
}

class FileIo : public ::testing::Test {
 protected:
  QString PathOf(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
  static QByteArray Native(const QString& path) { return QFile::encodeName(path); }

  static void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }

  static QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
  }

  // A file of `size` bytes that takes no room on the disk.
  static void MakeSparse(const QString& path, off_t size) {
    const int fd = ::open(Native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
  }

  static void MakeFifo(const QString& path) { ASSERT_EQ(::mkfifo(Native(path).constData(), 0666), 0); }

  // A character device like /dev/null, made in the test's own folder so that nothing outside it is
  // at stake; false when the process may not make device nodes.
  static bool MakeNullDevice(const QString& path) {
    return ::mknod(Native(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  }

  static bool IsFifo(const QString& path) {
    struct stat info {};
    return ::lstat(Native(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
  }

  QTemporaryDir dir_;
};

TEST_F(FileIo, OnlyRegularFilesOfASaneSizeAreRead) {
  MakeFifo(PathOf("fifo"));
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder")));
  ASSERT_TRUE(QFile::link(PathOf("fifo"), PathOf("link-to-fifo")));
  MakeSparse(PathOf("too-large"), kLargestSpecFile + 1);
  const QString unexpected = UnexpectedFormatMessage();
  struct Case {
    QString path;
    QString message;
  };
  // Each of these used to block for good (a FIFO without a writer) or read until memory ran out.
  const Case cases[] = {
      {PathOf("fifo"), Denied(PathOf("fifo"))},
      {PathOf("link-to-fifo"), Denied(PathOf("link-to-fifo"))},
      {QStringLiteral("/dev/zero"), Denied(QStringLiteral("/dev/zero"))},
      {QStringLiteral("/dev/null"), Denied(QStringLiteral("/dev/null"))},
      {PathOf("folder"), Denied(PathOf("folder"))},
      {PathOf("too-large"), unexpected},
      {PathOf("missing"), PathOf("missing") + QString::fromUtf8(" が見つかりませんでした。")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    Bytes bytes{1, 2, 3};
    const FileOutcome outcome = ReadWholeFile(c.path, bytes);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(bytes, (Bytes{1, 2, 3}));
  }
}

TEST_F(FileIo, FilesUpToTheLimitAreReadWhole) {
  Write(PathOf("small"), QByteArray("\x01\x00\x02", 3));
  MakeSparse(PathOf("largest"), kLargestSpecFile);
  MakeSparse(PathOf("empty"), 0);
  Bytes bytes;
  ASSERT_TRUE(ReadWholeFile(PathOf("small"), bytes).ok);
  EXPECT_EQ(bytes, (Bytes{1, 0, 2}));
  ASSERT_TRUE(ReadWholeFile(PathOf("largest"), bytes).ok);
  EXPECT_EQ(bytes.size(), static_cast<std::size_t>(kLargestSpecFile));
  ASSERT_TRUE(ReadWholeFile(PathOf("empty"), bytes).ok);
  EXPECT_TRUE(bytes.empty());
  // A caller may allow more than a spec file's limit.
  MakeSparse(PathOf("larger"), kLargestSpecFile + 1);
  EXPECT_TRUE(ReadWholeFile(PathOf("larger"), bytes, kLargestSpecFile + 1).ok);
  EXPECT_FALSE(ReadWholeFile(PathOf("larger"), bytes, kLargestSpecFile).ok);
}

// A folder is refused as the system refuses writing to one; anything else that is no regular file is
// named as such, not as a file whose permissions forbid the write.
TEST_F(FileIo, TargetsThatAreNoRegularFileAreNeverReplaced) {
  MakeFifo(PathOf("fifo"));
  ASSERT_TRUE(QFile::link(PathOf("fifo"), PathOf("link-to-fifo")));
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder")));
  std::vector<std::pair<QString, QString>> targets = {
      {PathOf("fifo"), NotRegular(PathOf("fifo"))},
      {PathOf("link-to-fifo"), NotRegular(PathOf("link-to-fifo"))},
      {PathOf("folder"), Denied(PathOf("folder"))},
      // Looked at, never opened: the write is refused before anything reaches them.
      {QStringLiteral("/dev/null"), NotRegular(QStringLiteral("/dev/null"))},
      {QStringLiteral("/dev/full"), NotRegular(QStringLiteral("/dev/full"))},
  };
  const bool device = MakeNullDevice(PathOf("null"));
  if (device) targets.emplace_back(PathOf("null"), NotRegular(PathOf("null")));
  const Bytes bytes{'n', 'e', 'w'};
  for (const auto& [target, message] : targets) {
    SCOPED_TRACE(target.toStdString());
    const FileOutcome written = WriteWholeFile(target, bytes);
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.message, message);
    const FileOutcome checked = CheckWritable(target);
    EXPECT_FALSE(checked.ok);
    EXPECT_EQ(checked.message, message);
  }
  EXPECT_TRUE(IsFifo(PathOf("fifo")));
  EXPECT_TRUE(QFileInfo(PathOf("folder")).isDir());
  // Nothing but the entries made above: no temporary file left, no regular file in place of one.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::System).size(), device ? 3 : 2);
  if (!device) GTEST_SKIP() << "device nodes cannot be made here; the FIFO and folder cases ran";
}

// A link is followed only when it belongs to this user or to root, in any folder: one that another user
// planted would turn the write into one of the user's files of their choosing.
TEST_F(FileIo, LinkOfAnotherUserIsNeverFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  constexpr uid_t kOtherUser = 4242;
  const QString victim = PathOf("victim");
  Write(victim, "theirs");
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("shared")));
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("private")));
  ASSERT_EQ(::chmod(Native(PathOf("shared")).constData(), 01777), 0);
  ASSERT_EQ(::chmod(Native(PathOf("private")).constData(), 0777), 0);
  struct Case {
    const char* link;
    uid_t owner;
    bool followed;
  };
  const Case cases[] = {
      {"shared/planted", kOtherUser, false},
      {"shared/own", ::geteuid(), true},
      {"private/planted", kOtherUser, false},
      {"private/root", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    Write(victim, "theirs");
    const QString link = PathOf(c.link);
    ASSERT_TRUE(QFile::link(victim, link));
    ASSERT_EQ(::lchown(Native(link).constData(), c.owner, c.owner), 0);
    const FileOutcome written = WriteWholeFile(link, Bytes{'m', 'i', 'n', 'e'});
    EXPECT_EQ(written.ok, c.followed);
    EXPECT_EQ(Read(victim), c.followed ? QByteArray("mine") : QByteArray("theirs"));
    EXPECT_EQ(CheckWritable(link).ok, c.followed);
    EXPECT_EQ(written.message, c.followed ? QString() : Denied(link));
  }
}

// Runs `work` in a child process and gives back the text it returned, or "(child died)". The child may
// give up root or mount a file system of its own without touching this process.
std::string InChild(const std::function<std::string()>& work) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return "(no pipe)";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    const std::string text = work();
    std::size_t sent = 0;
    while (sent < text.size()) {
      const ssize_t count = ::write(pipeEnds[1], text.data() + sent, text.size() - sent);
      if (count <= 0) ::_exit(1);
      sent += static_cast<std::size_t>(count);
    }
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t count = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  const bool exited =
      child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return exited ? text : "(child died)";
}

// In a child: root gives up the power to ignore permissions; anyone else has none to give up.
bool GiveUpRoot() { return ::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0); }

// In a child: a tmpfs of `size` over `folder`, in a mount namespace of the child's own. Empty when it is
// there, else why not.
std::string MountSmallFileSystem(const QString& folder, const char* size) {
  const std::string options = std::string("size=") + size + ",mode=0755";
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.c_str()) != 0) {
    return std::string("no small file system can be mounted here (") + std::strerror(errno) + ")";
  }
  return {};
}

// In a child: fills the file system that holds `path` with that file, to its last block.
std::string FillFileSystem(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return "cannot make " + path.toStdString();
  const std::vector<char> block(4096, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  const int error = errno;
  ::close(fd);
  return error == ENOSPC ? std::string() : "the disk did not fill: " + std::string(std::strerror(error));
}

// Another user flips a link in and out of the target's name while the user writes it again and again
// (as a CSV export does): no write ever goes through the link into the user's other file. With the
// sticky bit that user can only plant the link before the first write lands; without it they may
// remove each new file and plant the link again.
TEST_F(FileIo, ALinkFlippedByAnotherUserIsNeverWrittenThrough) {
  if (::geteuid() != 0) GTEST_SKIP() << "playing another user needs root";
  constexpr int kWrites = 1000;
  ASSERT_EQ(::chmod(Native(dir_.path()).constData(), 0755), 0);
  const QString victim = PathOf("victim");
  Write(victim, "theirs");
  for (const mode_t folderMode : {mode_t{0777}, mode_t{01777}}) {
    SCOPED_TRACE(folderMode);
    const QString folder = PathOf(folderMode == 0777 ? "open" : "sticky");
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(Native(folder).constData(), folderMode), 0);
    const QByteArray target = Native(folder + QStringLiteral("/report.csv"));
    int stop[2];
    ASSERT_EQ(::pipe(stop), 0);
    const pid_t flipper = ::fork();
    if (flipper == 0) {
      ::close(stop[1]);
      if (!GiveUpRoot()) ::_exit(2);
      ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
      const QByteArray victimName = Native(victim);
      char byte = 0;
      // Until the writer closes its end: plant the link, take it away again.
      while (::read(stop[0], &byte, 1) < 0 && errno == EAGAIN) {
        ::symlink(victimName.constData(), target.constData());
        ::unlink(target.constData());
      }
      ::_exit(0);
    }
    ::close(stop[0]);
    int written = 0;
    for (int i = 0; i < kWrites; ++i)
      written += WriteWholeFile(QFile::decodeName(target), Bytes{'m', 'i', 'n', 'e'}).ok;
    ::close(stop[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(flipper, &status, 0), flipper);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Read(victim), QByteArray("theirs"));
    EXPECT_GT(written, 0);  // the race did not simply stop every write
  }
}

// A file the user may not write is not replaced, though its folder would allow the rename.
TEST_F(FileIo, AReadOnlyFileIsNotReplaced) {
  ASSERT_EQ(::chmod(Native(dir_.path()).constData(), 0777), 0);
  const QString target = PathOf("read-only.csv");
  const std::string report = InChild([&]() -> std::string {
    if (!GiveUpRoot()) return "skip: root cannot be given up";
    Write(target, "old");
    if (::chmod(Native(target).constData(), 0444) != 0) return "cannot make it read-only";
    if (::access(Native(target).constData(), W_OK) == 0) return "skip: permissions do not stop this process";
    const FileOutcome written = WriteWholeFile(target, Bytes{'n', 'e', 'w'});
    const FileOutcome checked = CheckWritable(target);
    return (written.ok ? std::string("written") : written.message.toStdString()) + "\n" +
           (checked.ok ? std::string("ok") : checked.message.toStdString()) + "\n" + Read(target).toStdString();
  });
  if (report.rfind("skip: ", 0) == 0) GTEST_SKIP() << report.substr(6);
  const std::string denied = Denied(target).toStdString();
  EXPECT_EQ(report, denied + "\n" + denied + "\nold");
}

// A file written by the test, readable without root.
std::string MakeOpenFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    return "cannot write " + path.toStdString();
  file.close();
  return ::chmod(QFile::encodeName(path).constData(), 0666) == 0 ? std::string()
                                                                 : "cannot open up " + path.toStdString();
}

// A save that cannot make its temporary file, or cannot finish it, stops and leaves the old file
// exactly as it was: it never writes into the file itself. The write runs without root, where a folder
// without write permission stops it; a full disk is a small tmpfs filled up. A file that the write
// buffer holds whole fails only at its last flush, which must stop the save too.
TEST_F(FileIo, AFailedSaveLeavesTheOldFileAsItWas) {
  const QByteArray old(64 * 1024, 'o');
  const QByteArray small(3 * 4096, 'n');
  const QByteArray larger(512 * 1024, 'n');
  struct Case {
    const char* what;
    bool folderWritable;
    bool fullDisk;
    QByteArray contents;
  };
  const Case cases[] = {
      {"folder without write permission", false, false, QByteArray("new")},
      {"folder without write permission on a full disk", false, true, small},
      {"full disk, a file of a few blocks", true, true, small},
      {"full disk, a larger file", true, true, larger},
  };
  ASSERT_EQ(::chmod(Native(dir_.path()).constData(), 0755), 0);
  QStringList skipped;
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString root = PathOf("case") + QString::number(++number);
    const QString folder = root + QStringLiteral("/folder");
    const QString target = folder + QStringLiteral("/spec.vrx2022");
    ASSERT_TRUE(QDir().mkpath(root));
    const std::string report = InChild([&]() -> std::string {
      if (c.fullDisk) {
        if (std::string refusal = MountSmallFileSystem(root, "256k"); !refusal.empty()) return "skip: " + refusal;
      }
      if (!QDir().mkdir(folder)) return "cannot make the folder";
      if (std::string error = MakeOpenFile(target, old); !error.empty()) return error;
      if (c.fullDisk) {
        if (std::string error = FillFileSystem(root + QStringLiteral("/filler")); !error.empty()) return error;
      }
      if (::chmod(Native(folder).constData(), c.folderWritable ? 0777 : 0555) != 0) return "cannot lock the folder";
      if (!GiveUpRoot()) return "skip: root cannot be given up";
      if (!c.folderWritable && ::access(Native(folder).constData(), W_OK) == 0) {
        return "skip: folder permissions do not stop this process";
      }
      const FileOutcome checked = CheckWritable(target);
      const FileOutcome written = WriteWholeFile(target, Bytes(c.contents.begin(), c.contents.end()));
      // One line each: what the check said, what the save said, the file afterwards, the folder's entries.
      return (checked.ok ? std::string("ok") : checked.message.toStdString()) + "\n" +
             (written.ok ? std::string("ok") : written.message.toStdString()) + "\n" +
             (Read(target) == old ? "old" : "changed to " + std::to_string(Read(target).size()) + " bytes") + "\n" +
             QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).join(QLatin1Char(',')).toStdString();
    });
    if (report.rfind("skip: ", 0) == 0) {
      skipped.append(QString::fromStdString(c.what + (": " + report.substr(6))));
      continue;
    }
    const QString refused = TemporaryFileRefusedMessage(folder, target);
    const QString full = target + QString::fromUtf8(" へのアクセス中にディスクがいっぱいになりました。");
    EXPECT_EQ(QString::fromStdString(report).split(QLatin1Char('\n')),
              (QStringList{c.folderWritable ? QStringLiteral("ok") : refused, c.folderWritable ? full : refused,
                           QStringLiteral("old"), QStringLiteral("spec.vrx2022")}));
  }
  EXPECT_EQ(TemporaryFileRefusedMessage(QStringLiteral("/data"), QStringLiteral("/data/a.vrx2022")),
            QString::fromUtf8("フォルダー /data に一時ファイルを作成できないため、保存できませんでした。"
                              "/data/a.vrx2022 は変更されていません。別のフォルダーに保存してください。"));
  if (!skipped.isEmpty()) GTEST_SKIP() << skipped.join(QStringLiteral("; ")).toStdString();
}

// A save killed at any moment leaves the old file or the new one, each whole. A child saves the two in
// turn until it is killed, a little later in each round; the folder that refuses the temporary file is
// the case where a save used to write into the file itself.
TEST_F(FileIo, AKilledSaveLeavesTheOldFileOrTheNewOneWhole) {
  const QByteArray old(2 << 20, 'o');
  const QByteArray replacement((2 << 20) + 1, 'n');
  const Bytes oldBytes(old.begin(), old.end());
  const Bytes newBytes(replacement.begin(), replacement.end());
  ASSERT_EQ(::chmod(Native(dir_.path()).constData(), 0755), 0);
  for (const bool folderWritable : {true, false}) {
    SCOPED_TRACE(folderWritable ? "writable folder" : "folder without write permission");
    const QString folder = PathOf(folderWritable ? "open" : "locked");
    const QString target = folder + QStringLiteral("/spec.vrx2022");
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(MakeOpenFile(target, old), std::string());
    ASSERT_EQ(::chmod(Native(folder).constData(), folderWritable ? 0777 : 0555), 0);
    if (!folderWritable && InChild([&] {
                             return GiveUpRoot() && ::access(Native(folder).constData(), W_OK) != 0 ? "locked" : "";
                           }) != "locked") {
      GTEST_SKIP() << "folder permissions do not stop this process; the writable folder ran";
    }
    for (int round = 0; round < 24; ++round) {
      int ready[2];
      ASSERT_EQ(::pipe(ready), 0);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::close(ready[0]);
        if (!GiveUpRoot() || ::write(ready[1], "r", 1) != 1) ::_exit(1);
        for (int i = 0;; ++i) WriteWholeFile(target, i % 2 == 0 ? newBytes : oldBytes);
      }
      ::close(ready[1]);
      char started = 0;
      EXPECT_EQ(::read(ready[0], &started, 1), 1);
      ::close(ready[0]);
      // Not a wait for anything: the moment of the kill, from the first save's start to some saves later.
      std::this_thread::sleep_for(std::chrono::microseconds(round * round * 40));
      ::kill(child, SIGKILL);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      const QByteArray now = Read(target);
      EXPECT_TRUE(now == old || now == replacement) << "round " << round << ": " << now.size() << " bytes";
    }
  }
}

TEST_F(FileIo, CheckWritableChangesNothing) {
  const QString existing = PathOf("existing.csv");
  Write(existing, "kept");
  EXPECT_TRUE(CheckWritable(existing).ok);
  EXPECT_EQ(Read(existing), QByteArray("kept"));
  EXPECT_TRUE(CheckWritable(PathOf("new.csv")).ok);
  EXPECT_FALSE(QFileInfo::exists(PathOf("new.csv")));
  const FileOutcome missingFolder = CheckWritable(PathOf("no/such/out.csv"));
  EXPECT_FALSE(missingFolder.ok);
  EXPECT_EQ(missingFolder.message, PathOf("no/such/out.csv") + QString::fromUtf8(" が見つかりませんでした。"));
}

}  // namespace
}  // namespace vordane
