#pragma once
// What a file named as an SQLite archive is, told from its first 100 bytes and its size before SQLite
// opens it, so that a file that is not a database, one cut short and one whose header is damaged are
// each named for what they are, and whether this user may write it.

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <span>

namespace vordane {

struct SqliteFileCheck {
  enum class Kind {
    Absent,      // no file at the path: a new archive
    Empty,       // a file of no bytes, as one made for a new archive before SQLite first wrote it
    Database,    // an SQLite database as far as its header and size show
    NotSqlite,   // bytes of something else
    Truncated,   // shorter than its header says
    Damaged,     // an SQLite header with a page size no database has
    Unreadable,  // a file this user may not read (openError says why)
  };
  Kind kind = Kind::Absent;
  qint64 size = 0;        // bytes the file has
  qint64 expected = 0;    // Truncated: bytes its header says it has
  bool writable = false;  // whether this user may open it for writing (Absent: false)
  int openError = 0;      // Unreadable: errno of the open
  // A file read only, in a folder where SQLite cannot make its shared-memory and log files beside it and
  // finds none there (read-only media, another user's folder): it can only be read as a file that
  // nothing changes meanwhile.
  bool readAsUnchanging = false;
};

SqliteFileCheck CheckSqliteFile(const QString& path);

// What a regular file of `size` bytes whose first min(size, 100) bytes are `head` is, as far as they
// show: Empty, Database, NotSqlite, Truncated (with `expected`) or Damaged; `size` in it.
// `newestInLog`: SQLite's write-ahead log beside it holds pages, so its own size tells nothing.
SqliteFileCheck JudgeSqliteHead(std::span<const std::uint8_t> head, qint64 size, bool newestInLog);

}  // namespace vordane
