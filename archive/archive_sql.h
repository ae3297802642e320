#pragma once
// Small helpers the archive's SQL shares: running a fixed statement, and a transaction that is rolled
// back unless committed. Values never go into statement text: they are bound to placeholders.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include "archive/archive_url.h"

namespace vordane {

// The statement's error text ("" after success), for messages.
QString SqlErrorText(const QSqlQuery& query);

// Runs a statement that takes no values; false with `error` set when it fails.
bool RunSql(QSqlDatabase& db, const QString& statement, QString* error);
// Runs a prepared statement whose values are bound; false with `error` set when it fails.
bool RunPrepared(QSqlQuery& query, QString* error);

// BEGIN on construction (on SQLite BEGIN IMMEDIATE, so that a writer takes the write lock at once and
// waits its turn instead of failing on a lock upgrade); ROLLBACK on destruction unless Commit() ran.
class SqlTransaction {
 public:
  SqlTransaction(QSqlDatabase& db, ArchiveUrl::Engine engine, QString* error);
  ~SqlTransaction();
  SqlTransaction(const SqlTransaction&) = delete;
  SqlTransaction& operator=(const SqlTransaction&) = delete;

  bool begun() const { return begun_; }
  bool Commit(QString* error);

 private:
  QSqlDatabase& db_;
  bool begun_ = false;
};

}  // namespace vordane
