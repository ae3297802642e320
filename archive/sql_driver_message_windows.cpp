#include "archive/sql_driver_message.h"

namespace vordane {

// The Windows build is made without a PostgreSQL driver: its archive is an SQLite file.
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

}  // namespace vordane
