#include "archive/archive_schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <array>
#include <limits>

#include "archive/archive.h"
#include "archive/archive_columns.h"
#include "archive/archive_filter_sql.h"
#include "archive/archive_sql.h"
#include "archive/step_summaries.h"
#include "text/people_text.h"

namespace vordane {
namespace {

using Engine = ArchiveUrl::Engine;

// The records, their bytes and SHA-256, and the columns that queries filter and group by. The key that
// keeps a record stored once is device, serial number, date, time and digest: the same bytes give the
// same key, and a store, whose records come in the order of time, adds to the key's index at its end
// instead of all over it.
//
// Three indexes keep the records in the order of the time taken: all of them, within a device and within
// a model (slot and name); each carries the columns that the filters, the yield and the NG steps need,
// so that a page, a count or a summary of the history window reads the index and no record. The devices
// (name and USB serial number) and the models the archive holds have tables of their own, so that the
// window's choices read a few rows instead of every record. Each device's last read is one row, kept
// whole (record_count × 700 bytes) with its SHA-256, which shows a copy damaged on disk or changed by
// hand; the next read of the device asks only for the records that are new since.
bool CreateRecordTables(QSqlDatabase& db, Engine engine, QString* error) {
  const bool sqlite = engine == Engine::Sqlite;
  const QString bytes = sqlite ? QStringLiteral("BLOB") : QStringLiteral("BYTEA");
  const QStringList statements = {
      QStringLiteral("CREATE TABLE records (id %1, device TEXT NOT NULL, digest %2 NOT NULL, "
                     "record_bytes %2 NOT NULL, rec_date TEXT NOT NULL, rec_time TEXT NOT NULL, "
                     "model_slot INTEGER NOT NULL, model_name TEXT NOT NULL, result INTEGER NOT NULL, "
                     "record_no INTEGER NOT NULL, record_count INTEGER NOT NULL, record_sum INTEGER NOT NULL, "
                     "step_count INTEGER NOT NULL, ng_steps INTEGER NOT NULL, device_serial TEXT NOT NULL, "
                     "CONSTRAINT records_key UNIQUE (%3))")
          .arg(sqlite ? QStringLiteral("INTEGER PRIMARY KEY") : QStringLiteral("BIGSERIAL PRIMARY KEY"), bytes,
               RecordKey()),
      QStringLiteral("CREATE INDEX records_by_time ON records (rec_date, rec_time, id, result, step_count, ng_steps)"),
      QStringLiteral("CREATE INDEX records_by_device ON records (device, device_serial, rec_date, rec_time, id, "
                     "model_slot, model_name, result, step_count, ng_steps)"),
      QStringLiteral("CREATE INDEX records_by_model ON records (model_slot, model_name, rec_date, rec_time, id, "
                     "device, device_serial, result, step_count, ng_steps)"),
      QStringLiteral("CREATE TABLE record_devices (device TEXT NOT NULL, device_serial TEXT NOT NULL, "
                     "PRIMARY KEY (device, device_serial))"),
      QStringLiteral("CREATE TABLE record_models (model_slot INTEGER NOT NULL, model_name TEXT NOT NULL, "
                     "PRIMARY KEY (model_slot, model_name))"),
      QStringLiteral("CREATE TABLE device_reads (device TEXT NOT NULL, device_serial TEXT NOT NULL, "
                     "record_count INTEGER NOT NULL, records %1 NOT NULL, records_sha256 %1 NOT NULL, "
                     "PRIMARY KEY (device, device_serial))")
          .arg(bytes),
  };
  for (const QString& statement : statements) {
    if (!RunSql(db, statement, error)) return false;
  }
  return true;
}

// The name index: the name filter looks a text up among the archive's model names (a table of a few
// rows per model slot) through a trigram index, and then reads the records of the names it found off
// the index within a model. SQLite's index is an FTS5 table with the trigram tokenizer, kept up to date
// by a trigger on the table of models; a server's is pg_trgm's GIN index on the names with their ASCII
// letters small. Neither is needed for a correct answer: the names found are checked with the filter's
// own condition, so a SQLite without FTS5 and a server where this user may not create pg_trgm go on
// without the index, and read every model name instead.
bool CreateNameIndex(QSqlDatabase& db, Engine engine, QString* error) {
  if (engine == Engine::Sqlite) {
    QSqlQuery create(db);
    if (!create.exec(QStringLiteral(
            "CREATE VIRTUAL TABLE record_model_names USING fts5(model_name, content='', tokenize='trigram')"))) {
      return true;  // an SQLite built without FTS5 or its trigram tokenizer: no index
    }
    return RunSql(db,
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
bool CreateDaySummaries(QSqlDatabase& db, Engine engine, QString* error) {
  const bool sqlite = engine == Engine::Sqlite;
  const QString key = DaySummaryKey().join(QStringLiteral(", "));
  QStringList statements = {
      QStringLiteral("CREATE TABLE record_days (rec_date TEXT NOT NULL, device TEXT NOT NULL, "
                     "device_serial TEXT NOT NULL, model_slot INTEGER NOT NULL, model_name TEXT NOT NULL, "
                     "result INTEGER NOT NULL, step_count INTEGER NOT NULL, ng_steps INTEGER NOT NULL, "
                     "records INTEGER NOT NULL, PRIMARY KEY (%1))%2")
          .arg(key, sqlite ? QStringLiteral(" WITHOUT ROWID") : QString())};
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

// The schema this program writes, in an archive that has none: the records and their tables, the name
// index, the day summaries and the step summaries (step_summaries.h).
bool CreateSchema(QSqlDatabase& db, Engine engine, QString* error) {
  return CreateRecordTables(db, engine, error) && CreateNameIndex(db, engine, error) &&
         CreateDaySummaries(db, engine, error) && CreateStepSummaries(db, engine, error);
}

// Nothing to upgrade from yet (ArchiveUpgrades()).
constexpr std::array<SchemaUpgrade, 0> kReleasedUpgrades{};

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

QString NewerVersion(qlonglong version) {
  return QStringLiteral("この履歴は新しい版のプログラムで作られています（版 %1）。").arg(version);
}

// The version the archive's schema_version holds; 0 for none, -1 with `error` set when it cannot be read.
int StoredVersion(QSqlDatabase& db, QString* error) {
  QSqlQuery current(db);
  current.setForwardOnly(true);
  if (!current.exec(QStringLiteral("SELECT MAX(version) FROM schema_version"))) {
    if (error) *error = SqlErrorText(current);
    return -1;
  }
  const QVariant stored = current.next() ? current.value(0) : QVariant();
  if (FetchFailed(current, error)) return -1;
  if (stored.isNull()) return 0;  // no version yet
  bool number = false;
  const qlonglong version = stored.toLongLong(&number);
  // Any other row is no archive's: refused as it is, never made again over its tables.
  if (!number || version < 1 || version > std::numeric_limits<int>::max()) {
    if (error) {
      *error = number && version > 0 ? NewerVersion(version)
                                     : QStringLiteral("この履歴の版が読めません（版「%1」）。").arg(PeopleText(stored.toString()));
    }
    return -1;
  }
  return static_cast<int>(version);
}


// An archive older than the oldest version `upgrades` start from: no released build wrote it.
QString NotUpgradable(int version) {
  return QStringLiteral("この履歴は版 %1 で、このプログラムでは版 %2 にできません。").arg(version).arg(kArchiveSchemaVersion);
}

// The version the steps of `upgrades` start from.
int OldestUpgradable(std::span<const SchemaUpgrade> upgrades) {
  return kArchiveSchemaVersion - static_cast<int>(upgrades.size());
}

// The version the archive holds, 0 for none yet; -1 with `error` set when it cannot be read or is
// newer than this program's.
int HeldVersion(QSqlDatabase& db, Engine engine, QString* error) {
  bool holdsArchive = true;
  if (engine == Engine::Sqlite && !SqliteHoldsArchiveOrNothing(db, &holdsArchive, error)) return -1;
  const int version = holdsArchive ? StoredVersion(db, error) : 0;
  if (version > kArchiveSchemaVersion) {
    if (error) *error = NewerVersion(version);
    return -1;
  }
  return version;
}

// A file this user may not write is read as it is: it must hold the schema this program reads.
int ReadOnlySchema(QSqlDatabase& db, QString* error) {
  const int version = HeldVersion(db, Engine::Sqlite, error);
  if (version < 0) return -1;
  if (version < kArchiveSchemaVersion) {
    if (error) {
      *error = version == 0 ? QStringLiteral("書き込めないファイルなので、履歴を作れません")
                            : QStringLiteral("書き込めないファイルなので、版 %1 の履歴を版 %2 にできません")
                                  .arg(version)
                                  .arg(kArchiveSchemaVersion);
    }
    return -1;
  }
  return version;
}

}  // namespace

std::span<const SchemaUpgrade> ArchiveUpgrades() { return kReleasedUpgrades; }

int CurrentSchemaAsItIs(QSqlDatabase& db, Engine engine, std::span<const SchemaUpgrade> upgrades, QString* error) {
  const int version = HeldVersion(db, engine, error);
  if (version < 0) return -1;
  if (version < kArchiveSchemaVersion) {
    if (error) {
      if (version == 0) {
        *error = QStringLiteral("検査履歴がまだありません");
      } else if (version < OldestUpgradable(upgrades)) {
        *error = NotUpgradable(version);
      } else {
        *error = QStringLiteral("この履歴は版 %1 です。このプログラムで一度開いて版 %2 にしてから点検してください")
                     .arg(version)
                     .arg(kArchiveSchemaVersion);
      }
    }
    return -1;
  }
  return version;
}

int BringSchemaUp(QSqlDatabase& db, Engine engine, bool readOnly, std::span<const SchemaUpgrade> upgrades,
                  QString* error) {
  if (readOnly) return ReadOnlySchema(db, error);
  // An archive that has its schema already is only read, as any reader reads it: taking the write lock
  // would wait for whichever program stores at the moment. An archive whose version cannot be read so
  // (none yet) is looked at again below, under the lock.
  {
    QString ignored;
    const int version = StoredVersion(db, &ignored);
    if (version > kArchiveSchemaVersion) {
      if (error) *error = NewerVersion(version);
      return -1;
    }
    if (version == kArchiveSchemaVersion) return version;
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
  if (version == kArchiveSchemaVersion) return version;  // made meanwhile by another program
  if (version > kArchiveSchemaVersion) {
    if (error) *error = NewerVersion(version);
    return -1;
  }
  const int oldest = OldestUpgradable(upgrades);
  if (version == 0) {
    if (!CreateSchema(db, engine, error)) return -1;
  } else if (version < oldest) {
    if (error) *error = NotUpgradable(version);
    return -1;
  } else {
    for (int from = version; from < kArchiveSchemaVersion; ++from) {
      if (!upgrades[static_cast<std::size_t>(from - oldest)](db, engine, error)) return -1;
    }
  }
  QSqlQuery record(db);
  record.prepare(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"));
  record.bindValue(0, kArchiveSchemaVersion);
  if (!RunSql(db, QStringLiteral("DELETE FROM schema_version"), error) || !RunPrepared(record, error)) return -1;
  if (!transaction.Commit(error)) return -1;
  return kArchiveSchemaVersion;
}

}  // namespace vordane
