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

// Runs one statement on the server's own database through a connection of its own.
bool OnServer(const QString& serverUrl, const QString& statement, QString* error) {
  const std::optional<ArchiveUrl> url = ParseArchiveUrl(serverUrl, error);
  if (!url) return false;
  static std::atomic<int> next{0};
  const QString name = QStringLiteral("archive-test-admin-%1").arg(next++);
  bool ok = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(url->host);
    db.setUserName(url->user);
    db.setDatabaseName(url->database);
    db.setPort(url->port);
    if (!db.open()) {
      *error = db.lastError().text();
    } else {
      QSqlQuery query(db);
      ok = query.exec(statement);
      if (!ok) *error = query.lastError().text();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return ok;
}

}  // namespace

const char* EngineName(ArchiveUrl::Engine engine) {
  return engine == ArchiveUrl::Engine::Sqlite ? "SQLite" : "PostgreSQL";
}

std::unique_ptr<ArchiveLocation> ArchiveLocation::Make(ArchiveUrl::Engine engine, QString* skipReason, QString* failure) {
  std::unique_ptr<ArchiveLocation> location(new ArchiveLocation);
  if (engine == ArchiveUrl::Engine::Sqlite) {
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
  location->databaseName_ = QStringLiteral("vordane_test_%1_%2").arg(::getpid()).arg(next++);
  QString error;
  if (!OnServer(server, QStringLiteral("CREATE DATABASE ") + location->databaseName_, &error)) {
    *failure = QStringLiteral("cannot create a test database on %1: %2").arg(server, error);
    return nullptr;
  }
  location->serverUrl_ = server;
  QUrl url(server);
  url.setPath(QLatin1Char('/') + location->databaseName_);
  location->url_ = url.toString();
  return location;
}

ArchiveLocation::~ArchiveLocation() {
  if (databaseName_.isEmpty() || serverUrl_.isEmpty()) return;
  QString error;
  OnServer(serverUrl_, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(databaseName_), &error);
}

}  // namespace vordane::test
