/*
 * Turns the text of an archive location into its parts and answers questions about the result.
 * ParseArchiveUrl picks a form by prefix, splits off the pieces, and leaves through Refuse with a
 * message when a piece does not fit. The parsed value is what ArchiveIsThere and NamesArchiveFile
 * take, and these two look at the file system only for SQLite. The default and demo locations are
 * built as text in the same sqlite: form, so they go through the same parser. Q_OS_WIN selects at
 * compile time which set of user messages is built.
 */
#include "archive/archive_url.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>


namespace vordane {
namespace {

// Lets a failed parse be one return statement; a null `error` just drops the message. Success
// never writes to `error`, so callers must go by the nullopt, not by the text.
std::optional<ArchiveUrl> Refuse(QString* error, const QString& message) {
  if (error) *error = message;
  return std::nullopt;
}

// Percent-encoded bytes ("%2F", "%2f") as the UTF-8 text they stand for.
QString Decoded(const QString& part) { return QString::fromUtf8(QByteArray::fromPercentEncoding(part.toUtf8())); }

}  // namespace

#ifdef Q_OS_WIN
QString ArchiveUrlForms() {
  return QStringLiteral("sqlite:PATH (an SQLite file; this Windows build has no PostgreSQL)");
}

QString ArchiveUrlUsageMessage() { return QStringLiteral("履歴の場所は sqlite:PATH で指定してください。"); }

// No advice on passing a server's password: this build cannot reach a server at all.
QString PasswordInUrlMessage() { return MissingDriverMessage("QPSQL", ArchiveUrl::Engine::Postgres); }

QString MissingDriverMessage(const char* driver, ArchiveUrl::Engine engine) {
  if (engine == ArchiveUrl::Engine::Postgres) {
    return QStringLiteral(
               "この Windows 版は PostgreSQL の履歴を扱えません（Qt の %1 ドライバーがありません）。"
               "履歴は sqlite:PATH で指定してください。")
        .arg(QString::fromLatin1(driver));
  }
  return QStringLiteral("Qt の %1 ドライバーがありません（sqldrivers フォルダーの qsqlite.dll）。")
      .arg(QString::fromLatin1(driver));
}
#else
QString ArchiveUrlForms() { return QStringLiteral("sqlite:PATH or postgresql://USER@HOST[:PORT]/DB"); }

QString ArchiveUrlUsageMessage() {
  return QStringLiteral("履歴の場所は sqlite:PATH か postgresql://USER@HOST[:PORT]/DB で指定してください。");
}

QString PasswordInUrlMessage() {
  return QStringLiteral("パスワードは URL に書かず、PGPASSWORD か ~/.pgpass で渡してください。");
}

QString MissingDriverMessage(const char* driver, ArchiveUrl::Engine engine) {
  const char* package = engine == ArchiveUrl::Engine::Postgres ? "libqt6sql6-psql" : "libqt6sql6-sqlite";
  return QStringLiteral("Qt の %1 ドライバーがありません（%2）。")
      .arg(QString::fromLatin1(driver), QString::fromLatin1(package));
}
#endif

std::optional<ArchiveUrl> ParseArchiveUrl(const QString& text, QString* error) {
  const QString kSqlite = QStringLiteral("sqlite:");
  if (text.startsWith(kSqlite)) {
    ArchiveUrl url;
    // The path is taken literally, with no percent-decoding: "sqlite:a%20b" names a file "a%20b".
    url.path = text.mid(kSqlite.size());
    if (url.path.isEmpty()) return Refuse(error, QStringLiteral("sqlite: の後にファイルのパスがありません。"));
    return url;
  }
  // Taken apart by hand: a URL parser refuses a host that is a percent-encoded socket folder.
  const QString kUsage = ArchiveUrlUsageMessage();
  // Stays empty when neither scheme matches, so no slash is found below and a foreign scheme ends
  // in the usage refusal.
  QString rest;
  for (const QString& scheme : {QStringLiteral("postgresql://"), QStringLiteral("postgres://")}) {
    if (text.startsWith(scheme)) rest = text.mid(scheme.size());
  }
  const qsizetype slash = rest.indexOf(QLatin1Char('/'));
  // Tested before decoding, so an encoded "%3F" in a name passes. The first raw slash ends the
  // authority, which is why a socket folder must be written with "%2F".
  if (slash < 0 || rest.contains(QLatin1Char('?')) || rest.contains(QLatin1Char('#'))) return Refuse(error, kUsage);
  QString authority = rest.left(slash);
  ArchiveUrl url;
  url.engine = ArchiveUrl::Engine::Postgres;
  url.database = Decoded(rest.mid(slash + 1));
  if (const qsizetype at = authority.lastIndexOf(QLatin1Char('@')); at >= 0) {
    const QString userInfo = authority.left(at);
    const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
    // Only a non-empty password is refused: "user:@host" passes as plain "user".
    if (colon >= 0 && colon + 1 < userInfo.size()) {
      return Refuse(error, PasswordInUrlMessage());
    }
    // Without a colon this is left(-1), which gives the whole text. Decoding comes after
    // splitting, so an encoded "%3A" or "%40" in the name is not taken for a separator.
    url.user = Decoded(userInfo.left(colon));
    authority = authority.mid(at + 1);
  }
  // HOST, HOST:PORT, [IPv6] or [IPv6]:PORT.
  qsizetype portColon = authority.lastIndexOf(QLatin1Char(':'));
  if (authority.startsWith(QLatin1Char('['))) {
    const qsizetype close = authority.indexOf(QLatin1Char(']'));
    if (close < 0 || (close + 1 < authority.size() && authority.at(close + 1) != QLatin1Char(':'))) {
      return Refuse(error, kUsage);
    }
    // Replaces the last colon found above, which may lie inside the address. "[::1]:5433" has
    // `close` 4 and `portColon` 5, giving host "::1"; "[::1]" alone gives -1, no port.
    portColon = close + 1 < authority.size() ? close + 1 : -1;
    url.host = authority.mid(1, close - 1);
  } else {
    url.host = Decoded(portColon >= 0 ? authority.left(portColon) : authority);
  }
  if (portColon >= 0) {
    const QString digits = authority.mid(portColon + 1);
    // At most five ASCII digits, so toInt cannot overflow; "99999" gets this far and fails the
    // range check. Anything else, "host:" included, becomes 0 and fails there too.
    const bool allDigits = !digits.isEmpty() && digits.size() <= 5 &&
                           std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    url.port = allDigits ? digits.toInt() : 0;
    if (url.port < 1 || url.port > 65535) return Refuse(error, kUsage);
  }
  // The database is already decoded here, so "a%2Fb" is refused just like "a/b".
  if (url.host.isEmpty() || url.database.isEmpty() || url.database.contains(QLatin1Char('/'))) {
    return Refuse(error, kUsage);
  }
  return url;
}

QString DefaultArchivePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/set_vordane2022/archive.sqlite");
}

QString DefaultArchiveUrl() { return QStringLiteral("sqlite:") + DefaultArchivePath(); }

QString DemoArchiveUrl() {
  return QStringLiteral("sqlite:") + QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/set_vordane2022/demo-archive.sqlite");
}

bool ArchiveIsThere(const ArchiveUrl& url) {
  return url.engine != ArchiveUrl::Engine::Sqlite || QFileInfo::exists(url.path);
}

bool NamesArchiveFile(const ArchiveUrl& url, const QString& path) {
  if (url.engine != ArchiveUrl::Engine::Sqlite || url.path.isEmpty()) return false;
  // A file that is there by what it is (also through links), one that is not yet by its path.
  const auto where = [](const QString& name) {
    const QFileInfo file(name);
    return file.exists() ? file.canonicalFilePath() : file.absoluteFilePath();
  };
  const QString target = where(path);
  // SQLite keeps its side files beside the file that it opens, which a link names only indirectly.
  const QFileInfo archive(url.path);
  // For a link /a/x to /b/y, both names become bases, so "/a/x-wal" and "/b/y-wal" both match.
  QStringList bases = {archive.absoluteFilePath()};
  if (archive.exists()) bases.append(archive.canonicalFilePath());
  for (const QString& base : bases) {
    // The empty suffix stands for the database file itself.
    for (const char* side : {"", "-wal", "-shm", "-journal"}) {
      if (where(base + QString::fromLatin1(side)) == target) return true;
    }
  }
  return false;
}

}  // namespace vordane
