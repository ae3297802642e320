// The archive URL parser on arbitrary text: a refusal says why; an accepted server URL has a host and a
// database without '/', a port of 1..65535 or none, and written out again with every part
// percent-encoded it reads as the very same URL.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "archive/archive_url.h"

namespace {

using vordane::ArchiveUrl;

QString Encoded(const QString& part) { return QString::fromLatin1(QUrl::toPercentEncoding(part)); }

QString Written(const ArchiveUrl& url) {
  if (url.engine == ArchiveUrl::Engine::Sqlite) return QStringLiteral("sqlite:") + url.path;
  QString text = QStringLiteral("postgresql://") + Encoded(url.user) + QLatin1Char('@') + Encoded(url.host);
  if (url.port != -1) text += QLatin1Char(':') + QString::number(url.port);
  return text + QLatin1Char('/') + Encoded(url.database);
}

bool Same(const ArchiveUrl& a, const ArchiveUrl& b) {
  return a.engine == b.engine && a.path == b.path && a.user == b.user && a.host == b.host && a.port == b.port &&
         a.database == b.database;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QString error;
  const std::optional<ArchiveUrl> url = vordane::ParseArchiveUrl(text, &error);
  if (!url) {
    if (error.isEmpty()) std::abort();
    return 0;
  }
  if (url->engine == ArchiveUrl::Engine::Sqlite) {
    if (url->path.isEmpty()) std::abort();
  } else if (url->host.isEmpty() || url->database.isEmpty() || url->database.contains(QLatin1Char('/')) ||
             (url->port != -1 && (url->port < 1 || url->port > 65535))) {
    std::abort();
  }
  const std::optional<ArchiveUrl> again = vordane::ParseArchiveUrl(Written(*url));
  if (!again || !Same(*again, *url)) std::abort();
  return 0;
}
