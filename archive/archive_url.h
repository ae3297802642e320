#pragma once
// Where the inspection archive lives, as one URL:
//   sqlite:PATH                           a file on this PC (the default: the program's data folder)
//   postgresql://USER@HOST[:PORT]/DB      a server that several PCs share
// A server's password is never part of the URL: libpq finds it in PGPASSWORD or ~/.pgpass. HOST may be
// a percent-encoded socket folder ("%2Frun%2Fpostgresql"). The Windows build has no PostgreSQL driver:
// its archive is an SQLite file only, and its usage texts and refusals say so.

#include <QString>
#include <optional>

namespace vordane {

struct ArchiveUrl {
  enum class Engine { Sqlite, Postgres };
  Engine engine = Engine::Sqlite;
  QString path;  // SQLite
  QString user;  // PostgreSQL
  QString host;
  int port = -1;  // -1: libpq's default
  QString database;
};

// nullopt for a URL of neither form (or one that carries a password); `error` then says why.
std::optional<ArchiveUrl> ParseArchiveUrl(const QString& text, QString* error = nullptr);

// For an option's help: the forms of an archive URL this build takes.
QString ArchiveUrlForms();
// The refusal of a text that is no archive URL.
QString ArchiveUrlUsageMessage();
// The refusal of a PostgreSQL URL that holds a password.
QString PasswordInUrlMessage();
// What the user is told when Qt's SQL driver for an archive is missing: a package to install on Linux;
// on Windows the build itself brings its drivers, and none for a server.
QString MissingDriverMessage(const char* driver, ArchiveUrl::Engine engine);

// Whether the archive at `url` is there to be read: a server always is (whether it answers is for the
// connection to tell), an SQLite file when it exists. What only reads an archive opens one that is
// there, so that a mistyped path is not made into an empty archive and reported as one.
bool ArchiveIsThere(const ArchiveUrl& url);

// Whether `path` is the SQLite file of the archive at `url` or one of its side files (-wal, -shm,
// -journal), also through a link to either: a file written there would destroy the history.
bool NamesArchiveFile(const ArchiveUrl& url, const QString& path);

// The program's own archive, shared by the GUI and vordanectl: archive.sqlite in the program's data
// folder ($XDG_DATA_HOME/set_vordane2022 on Linux).
QString DefaultArchivePath();
QString DefaultArchiveUrl();
// What the built-in demo device's records go to unless an archive is named: demo-archive.sqlite beside
// the program's own, so that made-up records never mix with a plant's history.
QString DemoArchiveUrl();

}  // namespace vordane
