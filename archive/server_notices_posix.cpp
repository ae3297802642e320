#include <libpq-fe.h>

#include <QLibrary>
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

// The client library's own, from the copy that Qt's driver has loaded for its connection. The program
// is not linked to it: the library and the 13 under it (TLS, LDAP, Kerberos) would be loaded and bound
// at every start, 3 to 4 ms of it here, for an archive on a server that most starts never open.
decltype(&PQsetNoticeProcessor) SetNoticeProcessor() {
  static const auto function = reinterpret_cast<decltype(&PQsetNoticeProcessor)>(
      QLibrary::resolve(QStringLiteral("pq"), 5, "PQsetNoticeProcessor"));
  return function;
}

}  // namespace

void KeepServerWords(QSqlDatabase& db, ServerWords* words) {
  const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
  // Qt's driver hands its connection out as a value named for libpq's own struct.
  if (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0) return;
  PGconn* connection = *static_cast<PGconn* const*>(handle.constData());
  if (connection && SetNoticeProcessor()) SetNoticeProcessor()(connection, KeepNotice, words);
}

}  // namespace vordane
