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

bool ShowsDamage(const QSqlQuery& query) {
  const QSqlDriver* driver = query.driver();
  const QString code = query.lastError().nativeErrorCode();
  if (driver && driver->dbmsType() == QSqlDriver::PostgreSQL) {
    return code == QStringLiteral("XX001") || code == QStringLiteral("XX002");  // data or index corrupted
  }
  bool numbered = false;
  const int number = code.toInt(&numbered);
  return numbered && ((number & 0xff) == SQLITE_CORRUPT || (number & 0xff) == SQLITE_NOTADB);
}

QString LostConnectionText(const QString& said) {
  return said.isEmpty() ? kLostConnectionText : kLostConnectionText + QStringLiteral("（%1）").arg(said);
}

namespace {

// SQLSTATEs of a server that ended the session (shut down, crashed, starting) or of a connection that
// failed: the connection may still read as open until the client library sees it closed.
bool EndsConnection(const QString& state) {
  return state.startsWith(QStringLiteral("08")) || state == QStringLiteral("57P01") ||
         state == QStringLiteral("57P02") || state == QStringLiteral("57P03");
}

}  // namespace

QString SqlErrorText(const QSqlQuery& query) {
  const QSqlDriver* driver = query.driver();
  const QSqlError error = query.lastError();
  // The server driver is open while its connection is: a failure after the connection went is that,
  // whatever else the client library added ("server closed the connection unexpectedly ...").
  if (driver && driver->dbmsType() == QSqlDriver::PostgreSQL &&
      (!driver->isOpen() || EndsConnection(error.nativeErrorCode())))
    return LostConnectionText(error.databaseText().section(QLatin1Char('\n'), 0, 0).simplified());
  return SqlErrorText(error, driver && driver->dbmsType() == QSqlDriver::SQLite);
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
