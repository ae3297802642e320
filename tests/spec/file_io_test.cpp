#include "spec/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace vordane {
namespace {

using Bytes = std::vector<std::uint8_t>;

QString Denied(const QString& path) { return path + QString::fromUtf8(" へのアクセスは拒否されました。"); }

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

TEST_F(FileIo, TargetsThatAreNoRegularFileAreNeverReplaced) {
  MakeFifo(PathOf("fifo"));
  ASSERT_TRUE(QFile::link(PathOf("fifo"), PathOf("link-to-fifo")));
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder")));
  std::vector<QString> targets = {PathOf("fifo"), PathOf("link-to-fifo"), PathOf("folder")};
  const bool device = MakeNullDevice(PathOf("null"));
  if (device) targets.push_back(PathOf("null"));
  const Bytes bytes{'n', 'e', 'w'};
  for (const QString& target : targets) {
    SCOPED_TRACE(target.toStdString());
    const FileOutcome written = WriteWholeFile(target, bytes);
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.message, Denied(target));
    EXPECT_FALSE(CheckWritable(target).ok);
  }
  EXPECT_TRUE(IsFifo(PathOf("fifo")));
  EXPECT_TRUE(QFileInfo(PathOf("folder")).isDir());
  // Nothing but the entries made above: no temporary file left, no regular file in place of one.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::System).size(), device ? 3 : 2);
  if (!device) GTEST_SKIP() << "device nodes cannot be made here; the FIFO and folder cases ran";
}

// The protected-links rule: in a folder anyone may write to, with the sticky bit, a link is followed
// only when it belongs to this user or to the folder's owner.
TEST_F(FileIo, LinkOfAnotherUserInASharedStickyFolderIsNotFollowed) {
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
      {"private/planted", kOtherUser, true},  // no sticky bit: the owner of the folder decides who links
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

// Runs `write` without the power to ignore permissions: as root in a child process that has given up
// root, otherwise here. Gives what `write` returned.
bool WithoutPrivilege(const std::function<bool()>& write) {
  if (::geteuid() != 0) return write();
  const pid_t child = ::fork();
  if (child == 0) {
    const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
    ::_exit(dropped && write() ? 0 : 1);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(FileIo, SaveIntoAFolderThatRefusesNewFilesRewritesTheTargetInPlace) {
  const QString folder = PathOf("locked");
  const QString target = PathOf("locked/spec.vrx2022");
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("locked")));
  Write(target, "old contents");
  ASSERT_EQ(::chmod(Native(target).constData(), 0666), 0);
  ASSERT_EQ(::chmod(Native(dir_.path()).constData(), 0755), 0);
  ASSERT_EQ(::chmod(Native(folder).constData(), 0555), 0);
  if (!WithoutPrivilege([&] { return ::access(Native(target).constData(), W_OK) == 0; })) {
    ASSERT_EQ(::chmod(Native(folder).constData(), 0755), 0);
    GTEST_SKIP() << "the temporary folder cannot be reached without root";
  }

  EXPECT_TRUE(WithoutPrivilege([&] { return WriteWholeFile(target, Bytes{'n', 'e', 'w'}).ok; }));
  EXPECT_EQ(Read(target), QByteArray("new"));
  EXPECT_TRUE(WithoutPrivilege([&] { return CheckWritable(target).ok; }));
  // A new file there still cannot be made, and the check says so without leaving anything behind.
  EXPECT_FALSE(WithoutPrivilege([&] { return CheckWritable(PathOf("locked/other")).ok; }));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("spec.vrx2022")});
  ASSERT_EQ(::chmod(Native(folder).constData(), 0755), 0);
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
