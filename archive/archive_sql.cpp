#include "archive/archive_sql.h"

#include <sqlite3.h>

#include <QSqlDriver>
#include <QSqlError>

namespace vordane {

QString SqliteErrorText(int code, const QString& message) {
  const QString said = message.simplified();
  switch (code & 0xff) {
    case SQLITE_CORRUPT:
      return kDamagedFileText + QStringLiteral("（%1）").arg(said);
    case SQLITE_NOTADB:
      return QStringLiteral("検査履歴のファイルではありません（%1）").arg(said);
    case SQLITE_READONLY:
      return QStringLiteral("ファイルに書き込めません（%1）").arg(said);
    case SQLITE_IOERR:
      return QStringLiteral("ファイルを読み書きできません（%1）").arg(said);
    case SQLITE_FULL:
      return QStringLiteral("ディスクに空きがありません（%1）").arg(said);
    default:
      return said.isEmpty() ? QStringLiteral("SQLite がエラー %1 を返しました").arg(code) : said;
  }
}

QString SqlErrorText(const QSqlError& error, bool sqlite) {
  // The database's own words say why; the driver's say only which call failed.
  QString said = error.databaseText().simplified();
  if (said.isEmpty()) said = error.driverText().simplified();
  bool numbered = false;
  const int code = error.nativeErrorCode().toInt(&numbered);
  if (sqlite && numbered) return SqliteErrorText(code, said);
  return said.isEmpty() ? QStringLiteral("データベースが理由を返しませんでした") : said;
}

QString SqlErrorText(const QSqlQuery& query) {
  const QSqlDriver* driver = query.driver();
  return SqlErrorText(query.lastError(), driver && driver->dbmsType() == QSqlDriver::SQLite);
}

bool RunPrepared(QSqlQuery& query, QString* error) {
  if (query.exec()) return true;
  if (error) *error = SqlErrorText(query);
  return false;
}

bool RunSql(QSqlDatabase& db, const QString& statement, QString* error) {
  QSqlQuery query(db);
  if (query.exec(statement)) return true;
  if (error) *error = SqlErrorText(query);
  return false;
}

bool FetchFailed(const QSqlQuery& query, QString* error) {
  if (!query.lastError().isValid()) return false;
  if (error) *error = SqlErrorText(query);
  return true;
}

SqlTransaction::SqlTransaction(QSqlDatabase& db, ArchiveUrl::Engine engine, QString* error) : db_(db) {
  begun_ = RunSql(
      db_, engine == ArchiveUrl::Engine::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"), error);
}

SqlTransaction::~SqlTransaction() {
  if (begun_) RunSql(db_, QStringLiteral("ROLLBACK"), nullptr);
}

bool SqlTransaction::Commit(QString* error) {
  if (!begun_ || !RunSql(db_, QStringLiteral("COMMIT"), error)) return false;
  begun_ = false;
  return true;
}

}  // namespace vordane
