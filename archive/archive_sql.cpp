#include "archive/archive_sql.h"

#include <QSqlError>

namespace vordane {

QString SqlErrorText(const QSqlQuery& query) {
  const QSqlError error = query.lastError();
  return error.isValid() ? error.text() : QString();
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

SqlTransaction::SqlTransaction(QSqlDatabase& db, ArchiveUrl::Engine engine, QString* error) : db_(db) {
  begun_ = RunSql(db_, engine == ArchiveUrl::Engine::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"),
                  error);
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
