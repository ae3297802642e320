#include "archive/sql_messages.h"

#include <QSqlDriver>
#include <QVariant>
#include <QtGlobal>
#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>
#ifndef Q_OS_WIN
#include <QLibrary>
#include <libpq-fe.h>
#endif

#include "device/device_link.h"
#include "text/people_text.h"

namespace vordane {
namespace {

std::mutex routeLock;
SqlMessageSink currentSink;                 // guarded by routeLock
std::mutex installLock;
std::atomic<QtMessageHandler> handlerBefore{nullptr};  // the handler the others go on to

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (IsSqlMessage(context.category, text)) return PassSqlMessage(text);
  if (const QtMessageHandler before = handlerBefore.load()) before(type, context, text);
}

}  // namespace

bool IsSqlMessage(const char* category, const QString& text) {
  if (category && std::strncmp(category, "qt.sql", 6) == 0) return true;
  // Qt's SQL classes and its drivers say without a category of their own, most with their class first;
  // the PostgreSQL driver's cleanup of a statement says only this.
  for (const char* start : {"QSql", "QPSQL", "QSQLite", "QSQLITE", "Unable to free statement"}) {
    if (text.startsWith(QLatin1String(start))) return true;
  }
  return false;
}

// Over whatever handler came since the last call (one of the program's, a test's), to which the other
// messages then go on; a second call right after the first changes nothing.
void CatchSqlMessages() {
  const std::lock_guard<std::mutex> hold(installLock);
  const QtMessageHandler before = qInstallMessageHandler(Handle);
  if (before != Handle) handlerBefore = before;
}

SqlMessageSink IntoTrace(DeviceLink& link) {
  return [&link](const QString& message) { link.TraceEvent("Qt SQL: " + ForPeople(message)); };
}

void PassSqlMessage(const QString& message) {
  const std::lock_guard<std::mutex> hold(routeLock);
  if (currentSink) currentSink(message);
}

SqlMessageRoute::SqlMessageRoute(SqlMessageSink sink) {
  CatchSqlMessages();
  const std::lock_guard<std::mutex> hold(routeLock);
  before_ = std::exchange(currentSink, std::move(sink));
}

SqlMessageRoute::~SqlMessageRoute() {
  const std::lock_guard<std::mutex> hold(routeLock);
  currentSink = std::move(before_);
}

#ifdef Q_OS_WIN
void KeepServerWords(QSqlDatabase&, ServerWords*) {}
#else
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
#endif

}  // namespace vordane
