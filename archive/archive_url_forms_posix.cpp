/*
 * Supplies the fixed help and refusal texts for a build that takes both an SQLite file and a
 * PostgreSQL server.
 */
#include "archive/archive_url_forms.h"

namespace vordane {

QString ArchiveUrlForms() { return QStringLiteral("sqlite:PATH or postgresql://USER@HOST[:PORT]/DB"); }

QString ArchiveUrlUsageMessage() {
  return QStringLiteral("履歴の場所は sqlite:PATH か postgresql://USER@HOST[:PORT]/DB で指定してください。");
}

QString PasswordInUrlMessage() {
  return QStringLiteral("パスワードは URL に書かず、PGPASSWORD か ~/.pgpass で渡してください。");
}

}  // namespace vordane
