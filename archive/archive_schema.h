#pragma once
// The archive's schema and its versions. The version is kept in the table schema_version; an archive
// is created by applying the steps from version 1 up, and upgraded by applying the steps it lacks, all
// in one transaction that holds the archive's write lock, so two programs opening a new archive at the
// same moment create it once. An archive that has the schema already is opened without that lock.

#include <QSqlDatabase>
#include <QString>

#include "archive/archive_url.h"

namespace vordane {

// Brings the schema to `target` and returns the version it now has, or -1 with `error` set. An archive
// newer than `target` is left as it is and refused. A `readOnly` archive is only read: it must have the
// schema `target` already.
int BringSchemaTo(QSqlDatabase& db, ArchiveUrl::Engine engine, int target, bool readOnly, QString* error);

// For an SQLite file, before anything is written to it: whether it holds an archive (`holdsArchive`) or
// no table at all; false with `error` set when it holds another database, which is left as it is.
bool SqliteHoldsArchiveOrNothing(QSqlDatabase& db, bool* holdsArchive, QString* error);

}  // namespace vordane
