#include "archive/sqlite_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace vordane {
namespace {

constexpr std::size_t kHeaderBytes = 100;
constexpr char kMagic[] = "SQLite format 3";  // with its NUL: the file's first 16 bytes

std::uint32_t BigEndian(const std::uint8_t* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return value;
}

// The size of the file SQLite keeps beside the database with `suffix`; -1 when there is none.
qint64 CompanionBytes(const QString& path, const char* suffix) {
  struct stat info {};
  const QByteArray name = QFile::encodeName(path + QString::fromLatin1(suffix));
  return ::stat(name.constData(), &info) == 0 ? info.st_size : -1;
}

bool FolderWritable(const QString& path) {
  const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
  return ::access(folder.constData(), W_OK) == 0;
}

}  // namespace

SqliteFileCheck CheckSqliteFile(const QString& path) {
  SqliteFileCheck check;
  const QByteArray name = QFile::encodeName(path);
  // Without blocking on a named pipe; a regular file ignores it.
  constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  const int writable = ::open(name.constData(), O_RDWR | kFlags);
  const int fd = writable >= 0 ? writable : ::open(name.constData(), O_RDONLY | kFlags);
  if (fd < 0) {
    if (errno != ENOENT) {
      check.kind = SqliteFileCheck::Kind::Unreadable;
      check.openError = errno;
    }
    return check;
  }
  check.writable = writable >= 0;
  struct stat info {};
  std::array<std::uint8_t, kHeaderBytes> header{};
  ssize_t got = 0;
  if (::fstat(fd, &info) == 0) {
    check.size = info.st_size;
    got = ::pread(fd, header.data(), header.size(), 0);
  }
  ::close(fd);
  if (!S_ISREG(info.st_mode) || got < 0) {
    check.kind = SqliteFileCheck::Kind::NotSqlite;
    return check;
  }
  if (check.size == 0) {
    check.kind = SqliteFileCheck::Kind::Empty;
    return check;
  }
  const auto have = static_cast<std::size_t>(got);
  if (std::memcmp(header.data(), kMagic, std::min(have, sizeof kMagic)) != 0) {
    check.kind = SqliteFileCheck::Kind::NotSqlite;
    return check;
  }
  if (have < kHeaderBytes) {
    check.kind = SqliteFileCheck::Kind::Truncated;
    check.expected = kHeaderBytes;
    return check;
  }
  // The page size: a power of two from 512 to 32768, or 1 for 65536.
  const std::uint32_t sizeField = BigEndian(header.data() + 16, 2);
  const qint64 pageSize = sizeField == 1 ? 65536 : sizeField;
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) {
    check.kind = SqliteFileCheck::Kind::Damaged;
    return check;
  }
  // The page count in the header holds when the change counter matches the number written beside it.
  const std::uint32_t pages = BigEndian(header.data() + 28, 4);
  const bool pagesValid = pages != 0 && BigEndian(header.data() + 24, 4) == BigEndian(header.data() + 92, 4);
  check.kind = SqliteFileCheck::Kind::Database;
  const qint64 walBytes = CompanionBytes(path, "-wal");
  check.readAsUnchanging =
      !check.writable && !FolderWritable(path) && (walBytes < 0 || CompanionBytes(path, "-shm") < 0);
  if (walBytes > 0) return check;  // SQLite takes the newest pages from the log
  if (check.size % pageSize != 0) {
    check.kind = SqliteFileCheck::Kind::Truncated;
    check.expected = (check.size / pageSize + 1) * pageSize;
  }
  if (pagesValid && check.size < static_cast<qint64>(pages) * pageSize) {
    check.kind = SqliteFileCheck::Kind::Truncated;
    check.expected = static_cast<qint64>(pages) * pageSize;
  }
  return check;
}

}  // namespace vordane
