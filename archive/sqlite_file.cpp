#include "archive/sqlite_file.h"

#include <QFileInfo>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "text/file_system.h"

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
qint64 CompanionBytes(const QString& path, const char* suffix) { return FileBytes(path + QString::fromLatin1(suffix)); }

}  // namespace

SqliteFileCheck JudgeSqliteHead(std::span<const std::uint8_t> head, qint64 size, bool newestInLog) {
  SqliteFileCheck check;
  check.size = size;
  if (size == 0) {
    check.kind = SqliteFileCheck::Kind::Empty;
    return check;
  }
  const std::size_t have = head.size();
  const std::uint8_t* header = head.data();
  if (std::memcmp(header, kMagic, std::min(have, sizeof kMagic)) != 0) {
    check.kind = SqliteFileCheck::Kind::NotSqlite;
    return check;
  }
  if (have < kHeaderBytes) {
    check.kind = SqliteFileCheck::Kind::Truncated;
    check.expected = kHeaderBytes;
    return check;
  }
  // The page size: a power of two from 512 to 32768, or 1 for 65536.
  const std::uint32_t sizeField = BigEndian(header + 16, 2);
  const qint64 pageSize = sizeField == 1 ? 65536 : sizeField;
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) {
    check.kind = SqliteFileCheck::Kind::Damaged;
    return check;
  }
  // The page count in the header holds when the change counter matches the number written beside it.
  const std::uint32_t pages = BigEndian(header + 28, 4);
  const bool pagesValid = pages != 0 && BigEndian(header + 24, 4) == BigEndian(header + 92, 4);
  check.kind = SqliteFileCheck::Kind::Database;
  if (newestInLog) return check;  // SQLite takes the newest pages from the log
  if (size % pageSize != 0) {
    check.kind = SqliteFileCheck::Kind::Truncated;
    check.expected = (size / pageSize + 1) * pageSize;
  }
  if (pagesValid && size < static_cast<qint64>(pages) * pageSize) {
    check.kind = SqliteFileCheck::Kind::Truncated;
    check.expected = static_cast<qint64>(pages) * pageSize;
  }
  return check;
}

SqliteFileCheck CheckSqliteFile(const QString& path) {
  SqliteFileCheck check;
  const FileHead head = ReadFileHead(path, kHeaderBytes);
  if (head.error != 0) {
    if (head.error != ENOENT) {
      check.kind = SqliteFileCheck::Kind::Unreadable;
      check.openError = head.error;
    }
    return check;
  }
  if (!head.regular) {
    check.kind = SqliteFileCheck::Kind::NotSqlite;
    check.writable = head.writable;
    check.size = head.size;
    return check;
  }
  const qint64 walBytes = CompanionBytes(path, "-wal");
  check = JudgeSqliteHead(head.bytes, head.size, walBytes > 0);
  check.writable = head.writable;
  if (check.kind == SqliteFileCheck::Kind::Database) {
    check.readAsUnchanging = !check.writable && !FolderWritable(QFileInfo(path).absolutePath()) &&
                             (walBytes < 0 || CompanionBytes(path, "-shm") < 0);
  }
  return check;
}

}  // namespace vordane
