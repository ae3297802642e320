/*
 * Gives each test an archive location of its own and runs SQL on it directly, past the archive's
 * own code. For SQLite, a location is just a file URL. For PostgreSQL, it creates a database on
 * the server named by an environment variable, points the URL at it and drops it again in the
 * destructor. Both server statements go through the same one-shot SQL helper that tests use.
 */
#include "tests/archive/archive_location.h"

#include <unistd.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <atomic>

namespace vordane::test {
namespace {

const char* const kServerVariable = "VORDANE_TEST_POSTGRES_URL";

// A statement that returns no rows still yields an empty list rather than nullopt, so CREATE and
// DROP count as success.
bool OnServer(const QString& serverUrl, const QString& statement, QString* error) {
  return SqlOnArchive(serverUrl, statement, {}, error).has_value();
}

}  // namespace

std::optional<QVariantList> SqlOnArchive(const QString& text, const QString& statement, const QVariantList& values,
                                         QString* error) {
  QString ignored;
  if (!error) error = &ignored;
  const std::optional<ArchiveUrl> url = ParseArchiveUrl(text, error);
  if (!url) return std::nullopt;
  static std::atomic<int> next{0};
  // Qt keeps connections by name, and adding one under a name in use would replace it; the counter
  // keeps the names apart.
  const QString name = QStringLiteral("archive-test-direct-%1").arg(next++);
  std::optional<QVariantList> column;
  {
    // The inner block ends the lives of db and query before removeDatabase, which needs the
    // connection to be no longer in use.
    const bool sqlite = url->engine == ArchiveUrl::Engine::Sqlite;
    QSqlDatabase db = QSqlDatabase::addDatabase(sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), name);
    if (sqlite) {
      db.setDatabaseName(url->path);
    } else {
      db.setHostName(url->host);
      db.setUserName(url->user);
      db.setDatabaseName(url->database);
      db.setPort(url->port);
    }
    if (!db.open()) {
      *error = db.lastError().text();
    } else {
      QSqlQuery query(db);
      query.setForwardOnly(true);
      // A server prepares only queries and changes of rows: a statement without values runs as it is.
      bool ok = values.isEmpty() || query.prepare(statement);
      for (qsizetype i = 0; ok && i < values.size(); ++i) query.bindValue(static_cast<int>(i), values[i]);
      ok = ok && (values.isEmpty() ? query.exec(statement) : query.exec());
      QVariantList rows;
      while (ok && query.next()) rows.append(query.value(0));
      // next() returns false at the end of the rows and on an error alike, so only lastError tells
      // a full column from a broken one.
      if (ok && !query.lastError().isValid()) {
        column = rows;
      } else {
        *error = query.lastError().text();
      }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return column;
}

const char* EngineName(ArchiveUrl::Engine engine) {
  return engine == ArchiveUrl::Engine::Sqlite ? "SQLite" : "PostgreSQL";
}

std::unique_ptr<ArchiveLocation> ArchiveLocation::Make(ArchiveUrl::Engine engine, QString* skipReason,
                                                       QString* failure) {
  std::unique_ptr<ArchiveLocation> location(new ArchiveLocation);
  if (engine == ArchiveUrl::Engine::Sqlite) {
    // databaseName_ stays empty here, so the destructor has nothing to drop.
    location->url_ = QStringLiteral("sqlite:") + location->sqlitePath();
    return location;
  }
  const QString server = qEnvironmentVariable(kServerVariable);
  if (server.isEmpty()) {
    *skipReason = QStringLiteral("%1 is not set: scripts/test starts a PostgreSQL server and sets it")
                      .arg(QString::fromLatin1(kServerVariable));
    return nullptr;
  }
  // A name of digits and underscores only, made here: it goes into the statement as it is.
  static std::atomic<int> next{0};
  // The process id keeps test programs running side by side apart, the counter the locations
  // within one: process 4321 starts with vordane_test_4321_0.
  location->databaseName_ = QStringLiteral("vordane_test_%1_%2").arg(::getpid()).arg(next++);
  QString error;
  if (!OnServer(server, QStringLiteral("CREATE DATABASE ") + location->databaseName_, &error)) {
    *failure = QStringLiteral("cannot create a test database on %1: %2").arg(server, error);
    return nullptr;
  }
  // Set only once the database exists; after a failed CREATE it is still empty and the destructor
  // sends no DROP.
  location->serverUrl_ = server;
  QUrl url(server);
  // Only the path changes, so the server's host, port and user carry over.
  url.setPath(QLatin1Char('/') + location->databaseName_);
  location->url_ = url.toString();
  return location;
}

std::optional<QVariantList> ArchiveLocation::Sql(const QString& statement, const QVariantList& values,
                                                 QString* error) const {
  return SqlOnArchive(url_, statement, values, error);
}

ArchiveLocation::~ArchiveLocation() {
  if (databaseName_.isEmpty() || serverUrl_.isEmpty()) return;
  QString error;
  // Runs over the server's URL, as PostgreSQL cannot drop the database a session is connected to.
  // FORCE ends sessions a test left open, and an error is ignored.
  OnServer(serverUrl_, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(databaseName_), &error);
}

}  // namespace vordane::test
