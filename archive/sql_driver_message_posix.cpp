/*
 * Builds the missing-driver message from the driver's name and the package chosen by engine,
 * SQLite's unless it is Postgres.
 */
#include "archive/sql_driver_message.h"

namespace vordane {

QString MissingDriverMessage(const char* driver, ArchiveUrl::Engine engine) {
  const char* package = engine == ArchiveUrl::Engine::Postgres ? "libqt6sql6-psql" : "libqt6sql6-sqlite";
  return QStringLiteral("Qt の %1 ドライバーがありません（%2）。")
      .arg(QString::fromLatin1(driver), QString::fromLatin1(package));
}

}  // namespace vordane
