#include "archive/archive_url.h"

#include <QStandardPaths>
#include <QUrl>

namespace vordane {
namespace {

std::optional<ArchiveUrl> Refuse(QString* error, const QString& message) {
  if (error) *error = message;
  return std::nullopt;
}

}  // namespace

std::optional<ArchiveUrl> ParseArchiveUrl(const QString& text, QString* error) {
  const QString kSqlite = QStringLiteral("sqlite:");
  if (text.startsWith(kSqlite)) {
    ArchiveUrl url;
    url.path = text.mid(kSqlite.size());
    if (url.path.isEmpty()) return Refuse(error, QStringLiteral("sqlite: の後にファイルのパスがありません。"));
    return url;
  }
  const QUrl parsed(text, QUrl::StrictMode);
  if (!parsed.isValid() || (parsed.scheme() != QStringLiteral("postgresql") && parsed.scheme() != QStringLiteral("postgres"))) {
    return Refuse(error, QStringLiteral("履歴の場所は sqlite:PATH か postgresql://USER@HOST[:PORT]/DB で指定してください。"));
  }
  if (!parsed.password().isEmpty()) {
    return Refuse(error, QStringLiteral("パスワードは URL に書かず、PGPASSWORD か ~/.pgpass で渡してください。"));
  }
  ArchiveUrl url;
  url.engine = ArchiveUrl::Engine::Postgres;
  url.user = parsed.userName();
  url.host = parsed.host(QUrl::FullyDecoded);
  url.port = parsed.port(-1);
  url.database = parsed.path().mid(1);
  if (url.host.isEmpty() || url.database.isEmpty() || url.database.contains(QLatin1Char('/')) ||
      parsed.hasQuery() || parsed.hasFragment()) {
    return Refuse(error, QStringLiteral("履歴の場所は sqlite:PATH か postgresql://USER@HOST[:PORT]/DB で指定してください。"));
  }
  return url;
}

QString DefaultArchivePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/set_vordane2022/archive.sqlite");
}

QString DefaultArchiveUrl() { return QStringLiteral("sqlite:") + DefaultArchivePath(); }

}  // namespace vordane
