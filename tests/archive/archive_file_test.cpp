// The SQLite file of an archive is found the way every file the program writes is: SQLite never writes
// through a link that another user planted at the archive's name, and a link of the user's own is followed.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include "archive/archive.h"

namespace vordane::test {
namespace {

TEST(ArchiveFile, OnlyTheUsersOwnLinksAreFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  constexpr uid_t kOtherUser = 4242;
  const QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    const char* name;
    uid_t owner;
    bool opens;
  };
  const Case cases[] = {{"planted", kOtherUser, false}, {"own", ::geteuid(), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString victim = dir.filePath(QString::fromUtf8(c.name) + QStringLiteral("-target"));
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("not an archive"), 14);
    file.close();
    if (c.opens) {
      ASSERT_TRUE(QFile::remove(victim));  // the user's link may stand for a new archive
    }
    const QString link = dir.filePath(QString::fromUtf8(c.name) + QStringLiteral(".sqlite"));
    ASSERT_TRUE(QFile::link(victim, link));
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), c.owner, c.owner), 0);

    QString error;
    const std::unique_ptr<Archive> archive = Archive::Open(QStringLiteral("sqlite:") + link, &error);
    EXPECT_EQ(archive != nullptr, c.opens) << error.toStdString();
    if (c.opens) {
      ASSERT_TRUE(QFile::exists(victim));  // the archive lives where the link points
      EXPECT_TRUE(QFile::symLinkTarget(link) == victim);
    } else {
      EXPECT_EQ(error, link + QString::fromUtf8(" へのアクセスは拒否されました。"));
      QFile untouched(victim);
      ASSERT_TRUE(untouched.open(QIODevice::ReadOnly));
      EXPECT_EQ(untouched.readAll(), QByteArray("not an archive"));
    }
  }
}

}  // namespace
}  // namespace vordane::test
