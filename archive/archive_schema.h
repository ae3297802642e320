#pragma once
// The archive's schema and its versions. The version is kept in the table schema_version; an archive
// is created by applying the steps from version 1 up, and upgraded by applying the steps it lacks, all
// in one transaction that holds the archive's write lock, so two programs opening a new archive at the
// same moment create it once. An archive that has the schema already is opened without that lock.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "archive/archive_url.h"

namespace vordane {

// Brings the schema to `target` and returns the version it now has, or -1 with `error` set. An archive
// newer than `target` is left as it is and refused. A `readOnly` archive is only read: it must have the
// schema `target` already.
int BringSchemaTo(QSqlDatabase& db, ArchiveUrl::Engine engine, int target, bool readOnly, QString* error);
// The version of the archive's schema when it is the one this program writes, changing nothing; -1 with
// `error` set for an archive of another version (an older one must be opened once to be upgraded) or
// for no archive.
int CurrentSchemaAsItIs(QSqlDatabase& db, ArchiveUrl::Engine engine, QString* error);

// The columns of a day summary's key: rec_date, device, device_serial, model_slot, model_name, result,
// step_count, ng_steps.
QStringList DaySummaryKey();
// The statement that counts every record into the day summaries (record_days empty).
QString CountDaySummaries();

// For an SQLite file, before anything is written to it: whether it holds an archive (`holdsArchive`) or
// no table at all; false with `error` set when it holds another database, which is left as it is.
bool SqliteHoldsArchiveOrNothing(QSqlDatabase& db, bool* holdsArchive, QString* error);

}  // namespace vordane
