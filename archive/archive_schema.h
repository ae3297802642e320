#pragma once
// The archive's schema and its versions. The version is kept in the table schema_version. A new archive
// is created at the version this program writes in one step; an archive that a released build wrote at
// an older version is upgraded by the steps it lacks (ArchiveUpgrades()). Both happen in one transaction
// that holds the archive's write lock, so two programs opening a new archive at the same moment create
// it once. An archive that has the schema already is opened without that lock.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <span>

#include "archive/archive_url.h"

namespace vordane {

// One step of an upgrade: brings the schema from one version to the next, inside the transaction.
using SchemaUpgrade = bool (*)(QSqlDatabase& db, ArchiveUrl::Engine engine, QString* error);
// The steps from the versions a released build wrote, oldest first: the last one brings version
// kArchiveSchemaVersion - 1 to kArchiveSchemaVersion. Empty: no build that wrote an archive has been
// released, so there is no older archive to upgrade.
std::span<const SchemaUpgrade> ArchiveUpgrades();

// Creates the schema in an archive that has none, or upgrades it with `upgrades` (ArchiveUpgrades()),
// and returns the version it now has, or -1 with `error` set. An archive newer than this program, and
// one older than `upgrades` reach, is left as it is and refused. A `readOnly` archive is only read: it
// must have the schema already.
int BringSchemaUp(QSqlDatabase& db, ArchiveUrl::Engine engine, bool readOnly, std::span<const SchemaUpgrade> upgrades,
                  QString* error);
// The version of the archive's schema when it is the one this program writes, changing nothing; -1 with
// `error` set for an archive of another version (one that `upgrades` reach must be opened once to be
// upgraded) or for no archive.
int CurrentSchemaAsItIs(QSqlDatabase& db, ArchiveUrl::Engine engine, std::span<const SchemaUpgrade> upgrades,
                        QString* error);

// The columns of a day summary's key: rec_date, device, device_serial, model_slot, model_name, result,
// step_count, ng_steps.
QStringList DaySummaryKey();
// The statement that counts every record into the day summaries (record_days empty).
QString CountDaySummaries();

// For an SQLite file, before anything is written to it: whether it holds an archive (`holdsArchive`) or
// no table at all; false with `error` set when it holds another database, which is left as it is.
bool SqliteHoldsArchiveOrNothing(QSqlDatabase& db, bool* holdsArchive, QString* error);

}  // namespace vordane
