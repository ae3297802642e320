#include "archive/archive_schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "archive/archive_columns.h"
#include "archive/archive_filter_sql.h"
#include "archive/archive_sql.h"
#include "archive/step_summaries.h"

namespace vordane {
namespace {

using Engine = ArchiveUrl::Engine;

// The records table as schema `version` creates it (from version 4 on; version 1 for an older one),
// named `name`.
QString RecordsTable(Engine engine, const char* name, int version) {
  const bool sqlite = engine == Engine::Sqlite;
  return QStringLiteral(
             "CREATE TABLE %1 ("
             "id %2, device TEXT NOT NULL, digest %3 NOT NULL, record_bytes %3 NOT NULL, "
             "rec_date TEXT NOT NULL, rec_time TEXT NOT NULL, model_slot INTEGER NOT NULL, "
             "model_name TEXT NOT NULL, result INTEGER NOT NULL, record_no INTEGER NOT NULL, "
             "record_count INTEGER NOT NULL, record_sum INTEGER NOT NULL, step_count INTEGER NOT NULL, %4"
             "UNIQUE (%5))")
      .arg(QString::fromLatin1(name),
           sqlite ? QStringLiteral("INTEGER PRIMARY KEY") : QStringLiteral("BIGSERIAL PRIMARY KEY"),
           sqlite ? QStringLiteral("BLOB") : QStringLiteral("BYTEA"),
           (version >= 4 ? QStringLiteral("ng_steps INTEGER NOT NULL DEFAULT 0, ") : QString()) +
               (version >= 5 ? QStringLiteral("device_serial TEXT NOT NULL DEFAULT '', ") : QString()),
           RecordKey(version));
}

// Version 1: the records, their bytes and the columns queries filter and group by.
bool CreateVersion1(QSqlDatabase& db, Engine engine, QString* error) {
  return RunSql(db, RecordsTable(engine, "records", 1), error);
}

// Version 2: each record's NG steps as bits (filled in from the kept bytes), and indexes for the
// date and model filters.
bool UpgradeToVersion2(QSqlDatabase& db, Engine, QString* error) {
  if (!RunSql(db, QStringLiteral("ALTER TABLE records ADD COLUMN ng_steps INTEGER NOT NULL DEFAULT 0"), error)) {
    return false;
  }
  // In slices by id, so that neither engine holds a result open while the same connection updates.
  QSqlQuery select(db);
  select.prepare(QStringLiteral("SELECT id, record_bytes FROM records WHERE id > ? ORDER BY id LIMIT 1000"));
  QSqlQuery update(db);
  update.prepare(QStringLiteral("UPDATE records SET ng_steps = ? WHERE id = ?"));
  for (qlonglong last = 0;;) {
    select.bindValue(0, last);
    if (!RunPrepared(select, error)) return false;
    bool any = false;
    std::vector<std::pair<qlonglong, std::int32_t>> bits;
    while (select.next()) {
      any = true;
      last = select.value(0).toLongLong();
      const std::optional<LogRecord> record = DecodeStoredRecord(select.value(1).toByteArray());
      if (!record) continue;
      if (const std::int32_t ng = NgStepBits(*record); ng != 0) bits.emplace_back(last, ng);
    }
    if (FetchFailed(select, error)) return false;
    select.finish();
    if (!any) break;
    for (const auto& [id, ng] : bits) {
      update.bindValue(0, ng);
      update.bindValue(1, id);
      if (!RunPrepared(update, error)) return false;
    }
  }
  return RunSql(db, QStringLiteral("CREATE INDEX records_date ON records (rec_date)"), error) &&
         RunSql(db, QStringLiteral("CREATE INDEX records_model ON records (model_slot, rec_date)"), error);
}

// Version 3: an index in the history window's first order (time taken), so that its first page of a
// large archive is read off the index instead of sorting every record.
bool UpgradeToVersion3(QSqlDatabase& db, Engine, QString* error) {
  return RunSql(db, QStringLiteral("CREATE INDEX records_taken ON records (rec_date, rec_time, id)"), error);
}

// Version 4: what the history window asks on every filter change is read off an index alone. Three
// indexes keep the records in the order of the time taken: all of them, within a device and within a
// model slot; each carries the columns that the filters, the yield and the NG steps need, so that a
// page, a day summary or a count reads the index and no record. The devices and the models (slot and
// name) the archive holds get tables of their own, so that the window's choices read a few rows instead
// of every record. The indexes of versions 2 and 3 are covered by the new ones.
//
// The key that keeps a record stored once becomes device, date, time and digest: the same bytes still
// give the same key, and a store, whose records come in the order of time, adds to the key's index at
// its end instead of all over it. SQLite cannot change a table's key, so its table is made anew.
bool UpgradeToVersion4(QSqlDatabase& db, Engine engine, QString* error) {
  static const char* const kOldIndexes[] = {"DROP INDEX records_date", "DROP INDEX records_model",
                                            "DROP INDEX records_taken"};
  static const char* const kAdditions[] = {
      "CREATE INDEX records_by_time ON records (rec_date, rec_time, id, result, step_count, ng_steps)",
      "CREATE INDEX records_by_device ON records "
      "(device, rec_date, rec_time, id, model_slot, result, step_count, ng_steps)",
      "CREATE INDEX records_by_model ON records "
      "(model_slot, rec_date, rec_time, id, device, result, step_count, ng_steps)",
      "CREATE TABLE record_devices (device TEXT NOT NULL PRIMARY KEY)",
      "CREATE TABLE record_models (model_slot INTEGER NOT NULL, model_name TEXT NOT NULL, "
      "PRIMARY KEY (model_slot, model_name))",
      "INSERT INTO record_devices (device) SELECT DISTINCT device FROM records",
      "INSERT INTO record_models (model_slot, model_name) SELECT DISTINCT model_slot, model_name FROM records",
  };
  const QString columns = QStringLiteral(
      "id, device, digest, record_bytes, rec_date, rec_time, model_slot, model_name, result, record_no, "
      "record_count, record_sum, step_count, ng_steps");
  QStringList statements;
  for (const char* statement : kOldIndexes) statements.append(QString::fromLatin1(statement));
  if (engine == Engine::Sqlite) {
    statements << RecordsTable(engine, "records_keyed", 4)
               << QStringLiteral("INSERT INTO records_keyed (%1) SELECT %1 FROM records").arg(columns)
               << QStringLiteral("DROP TABLE records") << QStringLiteral("ALTER TABLE records_keyed RENAME TO records");
  } else {
    statements << QStringLiteral("ALTER TABLE records DROP CONSTRAINT records_device_digest_key")
               << QStringLiteral("ALTER TABLE records ADD CONSTRAINT records_key UNIQUE (%1)").arg(RecordKey(4));
  }
  for (const char* statement : kAdditions) statements.append(QString::fromLatin1(statement));
  for (const QString& statement : statements) {
    if (!RunSql(db, statement, error)) return false;
  }
  return true;
}

// Whether a row's date and time texts are plainly real: in the calendar's range, with a day of the month
// that every year has. The lengths are tested first, so that every part cast is a number. Only the
// rows that fail it need to be read.
constexpr const char* kPlainlyRealDate =
    "CASE WHEN length(rec_date) = 10 AND length(rec_time) = 8 THEN "
    "CASE WHEN CAST(substr(rec_date, 1, 4) AS INTEGER) BETWEEN 1 AND 9999 "
    "AND CAST(substr(rec_date, 6, 2) AS INTEGER) BETWEEN 1 AND 12 "
    "AND CAST(substr(rec_date, 9, 2) AS INTEGER) BETWEEN 1 AND "
    "CASE CAST(substr(rec_date, 6, 2) AS INTEGER) WHEN 2 THEN 28 WHEN 4 THEN 30 WHEN 6 THEN 30 WHEN 9 THEN 30 "
    "WHEN 11 THEN 30 ELSE 31 END "
    "AND CAST(substr(rec_time, 1, 2) AS INTEGER) BETWEEN 0 AND 23 "
    "AND CAST(substr(rec_time, 4, 2) AS INTEGER) BETWEEN 0 AND 59 "
    "AND CAST(substr(rec_time, 7, 2) AS INTEGER) BETWEEN 0 AND 59 "
    "THEN 1 ELSE 0 END ELSE 0 END = 1";

// Gives the records whose date or time is not real the empty date (StoredDateText()). The rows that are
// not plainly real (a 29th of February, and the unreal ones) are judged from their kept bytes.
bool ClearUnrealDates(QSqlDatabase& db, QString* error) {
  QSqlQuery candidates(db);
  candidates.setForwardOnly(true);
  if (!candidates.exec(QStringLiteral("SELECT id, record_bytes FROM records WHERE NOT (%1)")
                           .arg(QString::fromLatin1(kPlainlyRealDate)))) {
    if (error) *error = SqlErrorText(candidates);
    return false;
  }
  std::vector<qlonglong> unreal;
  while (candidates.next()) {
    const std::optional<LogRecord> record = DecodeStoredRecord(candidates.value(1).toByteArray());
    if (record && !HasRealDateAndTime(*record)) unreal.push_back(candidates.value(0).toLongLong());
  }
  if (candidates.lastError().isValid()) {
    if (error) *error = SqlErrorText(candidates);
    return false;
  }
  candidates.finish();
  QSqlQuery clear(db);
  clear.prepare(QStringLiteral("UPDATE records SET rec_date = '' WHERE id = ?"));
  for (const qlonglong id : unreal) {
    clear.bindValue(0, id);
    if (!RunPrepared(clear, error)) return false;
  }
  return true;
}

// Version 5: a device is its name and the USB serial number of its port, and a record whose date or
// time is not real has no date (it was a day of its own, one per such date).
//
// The serial number joins the records (empty for those stored before: their port's number was not
// kept), the key that keeps a record stored once, the index within a device and the table of devices.
// A model is its slot and its name: the index within a model slot becomes one within a slot and name,
// and the index within a device carries the name, so that filters by model still read an index alone.
// SQLite cannot change a table's key, so its table is made anew.
bool UpgradeToVersion5(QSqlDatabase& db, Engine engine, QString* error) {
  QStringList statements;
  if (engine == Engine::Sqlite) {
    const QString columns = QStringLiteral(
        "id, device, digest, record_bytes, rec_date, rec_time, model_slot, model_name, result, record_no, "
        "record_count, record_sum, step_count, ng_steps");
    statements << RecordsTable(engine, "records_v5", 5)
               << QStringLiteral("INSERT INTO records_v5 (%1) SELECT %1 FROM records").arg(columns)
               << QStringLiteral("DROP TABLE records") << QStringLiteral("ALTER TABLE records_v5 RENAME TO records")
               << QStringLiteral(
                      "CREATE INDEX records_by_time ON records (rec_date, rec_time, id, result, step_count, ng_steps)");
  } else {
    statements << QStringLiteral("ALTER TABLE records ADD COLUMN device_serial TEXT NOT NULL DEFAULT ''")
               << QStringLiteral("ALTER TABLE records DROP CONSTRAINT records_key")
               << QStringLiteral("ALTER TABLE records ADD CONSTRAINT records_key UNIQUE (%1)").arg(RecordKey(5))
               << QStringLiteral("DROP INDEX records_by_device") << QStringLiteral("DROP INDEX records_by_model");
  }
  statements << QStringLiteral(
                    "CREATE INDEX records_by_device ON records (device, device_serial, rec_date, rec_time, id, "
                    "model_slot, model_name, result, step_count, ng_steps)")
             << QStringLiteral(
                    "CREATE INDEX records_by_model ON records (model_slot, model_name, rec_date, rec_time, id, "
                    "device, device_serial, result, step_count, ng_steps)")
             << QStringLiteral(
                    "CREATE TABLE record_devices_v5 (device TEXT NOT NULL, device_serial TEXT NOT NULL, "
                    "PRIMARY KEY (device, device_serial))")
             << QStringLiteral(
                    "INSERT INTO record_devices_v5 (device, device_serial) SELECT device, '' FROM record_devices")
             << QStringLiteral("DROP TABLE record_devices")
             << QStringLiteral("ALTER TABLE record_devices_v5 RENAME TO record_devices");
  for (const QString& statement : statements) {
    if (!RunSql(db, statement, error)) return false;
  }
  return ClearUnrealDates(db, error);
}

// Version 6: each device's last read, so that the next read of the device can ask only for the records
// that are new since. The read is the device's records from its first on, in the order it sent them,
// kept whole as one value (record_count × 700 bytes) with its SHA-256, which shows a copy damaged on
// disk or changed by hand: one row per device, replaced by each read.
bool UpgradeToVersion6(QSqlDatabase& db, Engine engine, QString* error) {
  return RunSql(db,
                QStringLiteral("CREATE TABLE device_reads (device TEXT NOT NULL, device_serial TEXT NOT NULL, "
                               "record_count INTEGER NOT NULL, records %1 NOT NULL, records_sha256 %1 NOT NULL, "
                               "PRIMARY KEY (device, device_serial))")
                    .arg(engine == Engine::Sqlite ? QStringLiteral("BLOB") : QStringLiteral("BYTEA")),
                error);
}

// The name index: the name filter looks a text up among the archive's model names (a table of a few
// rows per model slot) through a trigram index, and then reads the records of the names it found off
// the index within a model. SQLite's index is an FTS5 table with the trigram tokenizer, kept up to date
// by a trigger on the table of models; a server's is pg_trgm's GIN index on the names with their ASCII
// letters small. Neither
// is needed for a correct answer: the names found are checked with the filter's own condition, so a
// SQLite without FTS5 and a server where this user may not create pg_trgm go on without the index, and
// read every model name instead.
bool AddNameIndex(QSqlDatabase& db, Engine engine, QString* error) {
  if (engine == Engine::Sqlite) {
    QSqlQuery create(db);
    if (!create.exec(QStringLiteral(
            "CREATE VIRTUAL TABLE record_model_names USING fts5(model_name, content='', tokenize='trigram')"))) {
      return true;  // an SQLite built without FTS5 or its trigram tokenizer: no index
    }
    return RunSql(db,
                  QStringLiteral("INSERT INTO record_model_names (rowid, model_name) "
                                 "SELECT rowid, model_name FROM record_models"),
                  error) &&
           RunSql(db,
                  QStringLiteral("CREATE TRIGGER record_models_named AFTER INSERT ON record_models BEGIN "
                                 "INSERT INTO record_model_names (rowid, model_name) "
                                 "VALUES (new.rowid, new.model_name); END"),
                  error);
  }
  // A failed statement would end the whole transaction: the extension is tried within a savepoint.
  if (!RunSql(db, QStringLiteral("SAVEPOINT name_index"), error)) return false;
  QSqlQuery extension(db);
  if (!extension.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"))) {
    return RunSql(db, QStringLiteral("ROLLBACK TO SAVEPOINT name_index"), error);
  }
  return RunSql(db,
                QStringLiteral("CREATE INDEX record_models_by_name ON record_models USING gin ((%1) gin_trgm_ops)")
                    .arg(QString::fromLatin1(kServerSmallAscii)),
                error) &&
         RunSql(db, QStringLiteral("RELEASE SAVEPOINT name_index"), error);
}

// "record_days.c = <row>c AND ..." over the columns of a day summary's key.
QString SameKey(const QString& row) {
  QStringList terms;
  for (const QString& column : DaySummaryKey()) terms.append(QStringLiteral("record_days.%1 = %2%1").arg(column, row));
  return terms.join(QStringLiteral(" AND "));
}

// The day summaries: how many records of each day, device, model, result and set of NG entries the
// archive holds, so that the charts, the yield and the counts read a few rows per day instead of every
// record. They are kept by the engine in the transaction that inserts the records, counting only the
// records that were new: on SQLite a trigger on each row, on a server one on each statement over the
// rows it inserted (in key order, so that concurrent stores wait for each other instead of deadlocking).
// Records deleted by hand (an administrator's pruning of old rows) are taken off the same way (on a
// server the summaries locked first in key order too), and a summary that counts none is removed.
bool AddDaySummaries(QSqlDatabase& db, Engine engine, QString* error) {
  const bool sqlite = engine == Engine::Sqlite;
  const QString key = DaySummaryKey().join(QStringLiteral(", "));
  QStringList statements = {
      QStringLiteral("CREATE TABLE record_days (rec_date TEXT NOT NULL, device TEXT NOT NULL, "
                     "device_serial TEXT NOT NULL, model_slot INTEGER NOT NULL, model_name TEXT NOT NULL, "
                     "result INTEGER NOT NULL, step_count INTEGER NOT NULL, ng_steps INTEGER NOT NULL, "
                     "records INTEGER NOT NULL, PRIMARY KEY (%1))%2")
          .arg(key, sqlite ? QStringLiteral(" WITHOUT ROWID") : QString()),
      CountDaySummaries()};
  if (sqlite) {
    statements << QStringLiteral(
                      "CREATE TRIGGER records_counted AFTER INSERT ON records BEGIN "
                      "INSERT INTO record_days (%1, records) VALUES (new.rec_date, new.device, new.device_serial, "
                      "new.model_slot, new.model_name, new.result, new.step_count, new.ng_steps, 1) "
                      "ON CONFLICT (%1) DO UPDATE SET records = records + 1; END")
                      .arg(key)
               << QStringLiteral(
                      "CREATE TRIGGER records_uncounted AFTER DELETE ON records BEGIN "
                      "UPDATE record_days SET records = records - 1 WHERE %1; "
                      "DELETE FROM record_days WHERE %1 AND records = 0; END")
                      .arg(SameKey(QStringLiteral("old.")));
  } else {
    statements << QStringLiteral(
                      "CREATE FUNCTION record_days_count() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                      "INSERT INTO record_days (%1, records) SELECT %1, COUNT(*) FROM inserted GROUP BY %1 "
                      "ORDER BY %1 ON CONFLICT (%1) DO UPDATE SET records = record_days.records + excluded.records; "
                      "RETURN NULL; END $$")
                      .arg(key)
               << QStringLiteral(
                      "CREATE TRIGGER records_counted AFTER INSERT ON records REFERENCING NEW TABLE AS inserted "
                      "FOR EACH STATEMENT EXECUTE FUNCTION record_days_count()")
               << QStringLiteral(
                      "CREATE FUNCTION record_days_uncount() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                      "PERFORM 1 FROM record_days WHERE (%1) IN (SELECT %1 FROM deleted) ORDER BY %1 FOR UPDATE; "
                      "UPDATE record_days SET records = record_days.records - gone.records "
                      "FROM (SELECT %1, COUNT(*) AS records FROM deleted GROUP BY %1) AS gone WHERE %2; "
                      "DELETE FROM record_days WHERE records = 0 AND (%1) IN (SELECT %1 FROM deleted); "
                      "RETURN NULL; END $$")
                      .arg(key, SameKey(QStringLiteral("gone.")))
               << QStringLiteral(
                      "CREATE TRIGGER records_uncounted AFTER DELETE ON records REFERENCING OLD TABLE AS deleted "
                      "FOR EACH STATEMENT EXECUTE FUNCTION record_days_uncount()");
  }
  for (const QString& statement : statements) {
    if (!RunSql(db, statement, error)) return false;
  }
  return true;
}

// Version 7: the name index and the day summaries, for an archive of a plant's records.
bool UpgradeToVersion7(QSqlDatabase& db, Engine engine, QString* error) {
  return AddNameIndex(db, engine, error) && AddDaySummaries(db, engine, error);
}

// Version 8: a record of the device's year 0 or before (1980 and earlier: its clock was never set) has
// no date, as those whose date is no day at all, and is counted among them. No trigger follows an
// update: the summaries of those dates are counted anew.
bool UpgradeToVersion8(QSqlDatabase& db, Engine, QString* error) {
  const QString key = DaySummaryKey().join(QStringLiteral(", "));
  return RunSql(db, QStringLiteral("UPDATE records SET rec_date = '' WHERE rec_date > '' AND rec_date < '1981'"),
                error) &&
         RunSql(db, QStringLiteral("DELETE FROM record_days WHERE rec_date < '1981'"), error) &&
         RunSql(db,
                QStringLiteral("INSERT INTO record_days (%1, records) SELECT %1, COUNT(*) FROM records "
                               "WHERE rec_date = '' GROUP BY %1")
                    .arg(key),
                error);
}

// Version 9: the step summaries of the measurement statistics (step_summaries.h), built from records
// whose year-0 dates version 8 has cleared.
bool UpgradeToVersion9(QSqlDatabase& db, Engine engine, QString* error) { return AddStepSummaries(db, engine, error); }

using SchemaStep = bool (*)(QSqlDatabase& db, Engine engine, QString* error);
// kSteps[v - 1] brings version v - 1 to version v.
constexpr SchemaStep kSteps[] = {CreateVersion1,    UpgradeToVersion2, UpgradeToVersion3, UpgradeToVersion4,
                                 UpgradeToVersion5, UpgradeToVersion6, UpgradeToVersion7, UpgradeToVersion8,
                                 UpgradeToVersion9};
constexpr int kKnownVersion = static_cast<int>(std::size(kSteps));

}  // namespace

QStringList DaySummaryKey() {
  return {QStringLiteral("rec_date"),   QStringLiteral("device"), QStringLiteral("device_serial"),
          QStringLiteral("model_slot"), QStringLiteral("model_name"), QStringLiteral("result"),
          QStringLiteral("step_count"), QStringLiteral("ng_steps")};
}

QString CountDaySummaries() {
  return QStringLiteral("INSERT INTO record_days (%1, records) SELECT %1, COUNT(*) FROM records GROUP BY %1")
      .arg(DaySummaryKey().join(QStringLiteral(", ")));
}

bool SqliteHoldsArchiveOrNothing(QSqlDatabase& db, bool* holdsArchive, QString* error) {
  QSqlQuery tables(db);
  tables.setForwardOnly(true);
  if (!tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
    if (error) *error = SqlErrorText(tables);
    return false;
  }
  bool any = false;
  *holdsArchive = false;
  while (tables.next()) {
    any = true;
    *holdsArchive = *holdsArchive || tables.value(0).toString() == QStringLiteral("schema_version");
  }
  if (FetchFailed(tables, error)) return false;
  if (any && !*holdsArchive) {
    if (error) *error = QStringLiteral("検査履歴のファイルではありません（ほかのデータベースです）");
    return false;
  }
  return true;
}

namespace {

// The version the archive's schema_version holds; 0 for none, -1 with `error` set when it cannot be read.
int StoredVersion(QSqlDatabase& db, QString* error) {
  QSqlQuery current(db);
  current.setForwardOnly(true);
  if (!current.exec(QStringLiteral("SELECT MAX(version) FROM schema_version"))) {
    if (error) *error = SqlErrorText(current);
    return -1;
  }
  const int version = current.next() ? current.value(0).toInt() : 0;
  if (FetchFailed(current, error)) return -1;
  return version;
}

QString NewerVersion(int version) {
  return QStringLiteral("この履歴は新しい版のプログラムで作られています（版 %1）。").arg(version);
}

// A file this user may not write is read as it is: it must hold the schema this program reads.
int ReadOnlySchema(QSqlDatabase& db, int target, QString* error) {
  bool holdsArchive = false;
  if (!SqliteHoldsArchiveOrNothing(db, &holdsArchive, error)) return -1;
  const int version = holdsArchive ? StoredVersion(db, error) : 0;
  if (version < 0) return -1;
  if (version > target || version > kKnownVersion) {
    if (error) *error = NewerVersion(version);
    return -1;
  }
  if (version < target) {
    if (error) {
      *error =
          version == 0
              ? QStringLiteral("書き込めないファイルなので、履歴を作れません")
              : QStringLiteral("書き込めないファイルなので、版 %1 の履歴を版 %2 にできません").arg(version).arg(target);
    }
    return -1;
  }
  return version;
}

}  // namespace

int CurrentSchemaAsItIs(QSqlDatabase& db, Engine engine, QString* error) {
  bool holdsArchive = true;
  if (engine == Engine::Sqlite && !SqliteHoldsArchiveOrNothing(db, &holdsArchive, error)) return -1;
  const int version = holdsArchive ? StoredVersion(db, error) : 0;
  if (version < 0) return -1;
  if (version > kKnownVersion) {
    if (error) *error = NewerVersion(version);
    return -1;
  }
  if (version < kKnownVersion) {
    if (error) {
      *error = version == 0 ? QStringLiteral("検査履歴がまだありません")
                            : QStringLiteral("この履歴は版 %1 です。このプログラムで一度開いて版 %2 にしてから点検してください")
                                  .arg(version)
                                  .arg(kKnownVersion);
    }
    return -1;
  }
  return version;
}

int BringSchemaTo(QSqlDatabase& db, Engine engine, int target, bool readOnly, QString* error) {
  if (readOnly) return ReadOnlySchema(db, target, error);
  // An archive that has its schema already is only read, as any reader reads it: taking the write lock
  // would wait for whichever program stores at the moment. An archive whose version cannot be read so
  // (none yet) is looked at again below, under the lock.
  {
    QString ignored;
    const int version = StoredVersion(db, &ignored);
    if (version > 0 && (version > target || version > kKnownVersion)) {
      if (error) *error = NewerVersion(version);
      return -1;
    }
    if (version > 0 && version == std::min(target, kKnownVersion)) return version;
  }
  SqlTransaction transaction(db, engine, error);
  if (!transaction.begun()) return -1;
  // On a server the transaction-scoped lock serialises programs that create or upgrade the schema; the
  // number is the archive's own, any constant works.
  if (engine == Engine::Postgres && !RunSql(db, QStringLiteral("SELECT pg_advisory_xact_lock(720220220)"), error)) {
    return -1;
  }
  if (!RunSql(db, QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"), error)) {
    return -1;
  }
  const int version = StoredVersion(db, error);
  if (version < 0) return -1;
  if (version > target || version > kKnownVersion) {
    if (error) *error = NewerVersion(version);
    return -1;
  }
  for (int step = version; step < target && step < kKnownVersion; ++step) {
    if (!kSteps[step](db, engine, error)) return -1;
  }
  const int reached = std::min(target, kKnownVersion);
  if (reached != version) {
    QSqlQuery record(db);
    record.prepare(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"));
    record.bindValue(0, reached);
    if (!RunSql(db, QStringLiteral("DELETE FROM schema_version"), error) || !RunPrepared(record, error)) return -1;
  }
  if (!transaction.Commit(error)) return -1;
  return reached;
}

}  // namespace vordane
