#include "archive/archive_url_forms.h"

#include "archive/sql_driver_message.h"

namespace vordane {

QString ArchiveUrlForms() {
  return QStringLiteral("sqlite:PATH (an SQLite file; this Windows build has no PostgreSQL)");
}

QString ArchiveUrlUsageMessage() { return QStringLiteral("履歴の場所は sqlite:PATH で指定してください。"); }

// No advice on passing a server's password: this build cannot reach a server at all.
QString PasswordInUrlMessage() { return MissingDriverMessage("QPSQL", ArchiveUrl::Engine::Postgres); }

}  // namespace vordane
