#include <libpq-fe.h>

#include <QSqlDriver>
#include <QVariant>

#include "archive/server_notices.h"
#include "archive/sql_messages.h"

namespace vordane {
namespace {

extern "C" void KeepNotice(void* words, const char* message) {
  const QString said = QString::fromUtf8(message).trimmed();
  static_cast<ServerWords*>(words)->last = said.section(QLatin1Char('\n'), 0, 0).simplified();
  PassSqlMessage(said);
}

}  // namespace

void KeepServerWords(QSqlDatabase& db, ServerWords* words) {
  const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
  // Qt's driver hands its connection out as a value named for libpq's own struct.
  if (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0) return;
  PGconn* connection = *static_cast<PGconn* const*>(handle.constData());
  if (connection) PQsetNoticeProcessor(connection, KeepNotice, words);
}

}  // namespace vordane
