#pragma once
// The SQLite files this process has open, each counted once for all its connections. On POSIX, closing
// any descriptor of a file drops every lock the process holds on it, SQLite's own among them: a file
// that one of this process's connections has open is never opened by the program itself again, and the
// look at its first bytes made when the first connection opened it stands for every later one.

#include <QString>

#include "archive/sqlite_file.h"

namespace vordane {

class SqliteFileHold {
 public:
  SqliteFileHold() = default;
  ~SqliteFileHold() { Release(); }
  SqliteFileHold(const SqliteFileHold&) = delete;
  SqliteFileHold& operator=(const SqliteFileHold&) = delete;

  // Holds the file at `path` (already resolved, as SQLite is to open it) for a connection about to open
  // it, and returns what it is: CheckSqliteFile() of it when no connection of this process has it open,
  // else what that check found when the first of them opened it. Releases what it held before.
  SqliteFileCheck Hold(const QString& path);
  // Lets go of the file, once the connection has closed it.
  void Release();

 private:
  QString key_;  // the canonical path held, or empty
};

}  // namespace vordane
