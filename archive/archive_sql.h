#pragma once
// Small helpers the archive's SQL shares: running a fixed statement, and a transaction that is rolled
// back unless committed. Values never go into statement text: they are bound to placeholders.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include "archive/archive_url.h"

namespace vordane {

// Why a statement failed, for messages: never empty. An SQLite file that is damaged, that is not a
// database or that cannot be written is named as such, with SQLite's own words after it.
QString SqlErrorText(const QSqlQuery& query);
QString SqlErrorText(const QSqlError& error, bool sqlite);
// The same for SQLite's own result code and message.
QString SqliteErrorText(int code, const QString& message);
// Whether the failure of `query` says that what the archive holds is damaged (SQLite's damaged file or
// one that is no database, a server's data or index found corrupted), rather than that it could not be
// read this time (a connection lost, a lock, the disk).
bool ShowsDamage(const QSqlQuery& query);
// How such a text for a damaged SQLite file begins, before SQLite's words in brackets.
inline const QString kDamagedFileText = QStringLiteral("ファイルが壊れています");
// A statement on a server connection that is gone: "サーバーとの接続が切れました（<the first line of what
// the server or its client library said>）", the bare words when neither said anything with it.
inline const QString kLostConnectionText = QStringLiteral("サーバーとの接続が切れました");
QString LostConnectionText(const QString& said);

// Runs a statement that takes no values; false with `error` set when it fails.
bool RunSql(QSqlDatabase& db, const QString& statement, QString* error);
// Runs a prepared statement whose values are bound; false with `error` set when it fails.
bool RunPrepared(QSqlQuery& query, QString* error);
// After next() gave false: whether that was an error rather than the end of the rows (`error` says
// why). A fetch that fails must never pass for the last row.
bool FetchFailed(const QSqlQuery& query, QString* error);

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
