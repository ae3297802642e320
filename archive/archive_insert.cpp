/*
 * Turns a flat list of record values into runs of prepared inserts and reports which records were
 * new. RecordInserter::Make() prepares one statement of many rows and one of a single row through
 * InsertStatement::Prepare(), which takes Qt SQL for PostgreSQL and SQLite's C interface
 * otherwise. BatchInserter::Insert() cuts the values into slices, runs them and matches the
 * returned digests to record positions. SqliteIsTheDrivers() has to succeed before a SQLite
 * statement is prepared, because the raw handle comes from the library Qt uses.
 */
#include "archive/archive_insert.h"

#include <sqlite3.h>

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>
#include <algorithm>
#include <span>

#include "archive/archive_columns.h"
#include "archive/archive_sql.h"

namespace vordane {
namespace {

// Sets both the statement text that Make() prepares and the slice that Insert() binds to it, so
// the two must share this constant. Engines limit the placeholders of one statement, and their
// number grows with it.
constexpr std::size_t kRowsPerStatement = 100;

class QtInsertStatement final : public InsertStatement {
 public:
  explicit QtInsertStatement(QSqlDatabase& db) : query_(db) {}

  bool Prepare(const QString& text, QString* error) {
    if (query_.prepare(text)) return true;
    if (error) *error = SqlErrorText(query_);
    return false;
  }

  bool Run(std::span<const QVariant> values, qint64& added, QString* error,
           std::vector<QByteArray>* returned) override {
    for (std::size_t i = 0; i < values.size(); ++i) query_.bindValue(static_cast<int>(i), values[i]);
    if (!RunPrepared(query_, error)) return false;
    // numRowsAffected() is -1 when the driver cannot tell, which must not lower the count.
    added += std::max(query_.numRowsAffected(), 0);
    if (returned) {
      while (query_.next()) returned->push_back(query_.value(0).toByteArray());
      if (FetchFailed(query_, error)) return false;
    }
    return true;
  }

 private:
  QSqlQuery query_;
};

class SqliteInsertStatement final : public InsertStatement {
 public:
  explicit SqliteInsertStatement(sqlite3* db) : db_(db) {}
  // Finalizing null does nothing, so this also holds after a failed Prepare(). It has to run
  // before the connection closes, since an unfinalized statement keeps sqlite3_close() from
  // closing it.
  ~SqliteInsertStatement() override { sqlite3_finalize(statement_); }
  SqliteInsertStatement(const SqliteInsertStatement&) = delete;
  SqliteInsertStatement& operator=(const SqliteInsertStatement&) = delete;

  bool Prepare(const QString& text, QString* error) {
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_prepare_v2(db_, utf8.constData(), static_cast<int>(utf8.size()), &statement_, nullptr) ==
               SQLITE_OK ||
           Failed(error);
  }

  bool Run(std::span<const QVariant> values, qint64& added, QString* error,
           std::vector<QByteArray>* returned) override {
    for (std::size_t i = 0; i < values.size(); ++i) {
      // SQLite numbers placeholders from 1, Qt from 0. Binding needs a statement that is not
      // mid-run, which is why both ways out after stepping reset it.
      if (!Bind(static_cast<int>(i) + 1, values[i])) return Failed(error);
    }
    int stepped = sqlite3_step(statement_);
    // Stepping goes on to SQLITE_DONE even when the caller wants no rows, as the statement is
    // complete only then.
    for (; stepped == SQLITE_ROW; stepped = sqlite3_step(statement_)) {
      if (!returned) continue;
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, 0));
      // The blob belongs to SQLite and lasts only until the next step, so its bytes are copied
      // here.
      returned->emplace_back(bytes, sqlite3_column_bytes(statement_, 0));
    }
    if (stepped != SQLITE_DONE) {
      Failed(error);
      sqlite3_reset(statement_);
      return false;
    }
    sqlite3_reset(statement_);
    // Counts only rows this INSERT itself added: ignored duplicates and rows written by triggers
    // are not included. With 100 rows of which 30 are already stored, it adds 70.
    added += sqlite3_changes(db_);
    return true;
  }

 private:
  // The archive's columns hold text, bytes, integers and reals only.
  bool Bind(int position, const QVariant& value) {
    switch (value.typeId()) {
      case QMetaType::Double:
        return sqlite3_bind_double(statement_, position, value.toDouble()) == SQLITE_OK;
      case QMetaType::QString: {
        const QByteArray text = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy; the local array is gone before the
        // statement is stepped.
        return sqlite3_bind_text(statement_, position, text.constData(), static_cast<int>(text.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
      }
      case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(statement_, position, bytes.constData(), static_cast<int>(bytes.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
      }
      default:
        // Every other type goes through toLongLong(), which gives 0 for what it cannot convert, so
        // a column of a new kind needs its own case.
        return sqlite3_bind_int64(statement_, position, value.toLongLong()) == SQLITE_OK;
    }
  }

  bool Failed(QString* error) const {
    // The connection keeps only its latest error, so this must come straight after the call that
    // failed.
    if (error) *error = SqliteErrorText(sqlite3_errcode(db_), QString::fromUtf8(sqlite3_errmsg(db_)));
    return false;
  }

  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

// The connection's own SQLite handle (Qt's SQLite driver is built on the system's libsqlite3, as this
// program is, which SqliteIsTheDrivers() makes sure of); null when the driver gives none.
sqlite3* SqliteHandle(const QSqlDatabase& db) {
  const QVariant handle = db.driver()->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
  // The variant stores the pointer itself, hence the extra dereference. The connection still owns
  // the handle.
  return *static_cast<sqlite3* const*>(handle.constData());
}

template <typename Statement, typename Connection>
std::unique_ptr<InsertStatement> Prepared(Connection connection, const QString& text, QString* error) {
  auto statement = std::make_unique<Statement>(connection);
  return statement->Prepare(text, error) ? std::move(statement) : nullptr;
}

// Full statements of many rows, the last few records one by one.
class BatchInserter final : public RecordInserter {
 public:
  BatchInserter(std::unique_ptr<InsertStatement> batch, std::unique_ptr<InsertStatement> single)
      : batch_(std::move(batch)), single_(std::move(single)) {}

  bool Insert(const QVariantList& values, std::size_t records, qint64& added, QString* error,
              std::vector<std::size_t>& fresh) override {
    const std::span<const QVariant> all(values.constData(), static_cast<std::size_t>(values.size()));
    const std::size_t perRecord = records == 0 ? 0 : all.size() / records;
    std::vector<QByteArray> digests;
    // `at` counts values and `first` counts records. 250 records make two full statements, at
    // records 0 and 100, then 50 single ones from record 200. After a failure, the earlier slices
    // stay inserted and counted until the caller rolls back.
    for (std::size_t at = 0, first = 0; records > 0;) {
      const bool full = records >= kRowsPerStatement;
      const std::size_t rows = full ? kRowsPerStatement : 1;
      // Run() appends, so digests left from the previous slice would be matched against this one.
      digests.clear();
      if (!(full ? *batch_ : *single_).Run(all.subspan(at, perRecord * rows), added, error, &digests)) return false;
      TakeFresh(all.subspan(at, perRecord * rows), perRecord, first, digests, fresh);
      at += perRecord * rows;
      first += rows;
      records -= rows;
    }
    return true;
  }

 private:
  // The places of the rows whose digests the statement returned. Of two rows with the same bytes (the
  // same record twice in one statement) only one was inserted: each digest stands for one row.
  static void TakeFresh(std::span<const QVariant> values, std::size_t perRecord, std::size_t first,
                        std::vector<QByteArray>& digests, std::vector<std::size_t>& fresh) {
    const std::size_t rows = perRecord == 0 ? 0 : values.size() / perRecord;
    for (std::size_t row = 0; row < rows && !digests.empty(); ++row) {
      const QByteArray digest = values[row * perRecord + static_cast<std::size_t>(kDigestValue)].toByteArray();
      const auto found = std::find(digests.begin(), digests.end(), digest);
      // Not returned means already stored, or a repeat within the slice. For rows A, B, A with B
      // and A returned, rows 0 and 1 are fresh and the search ends before row 2; the order of the
      // returned digests does not matter.
      if (found == digests.end()) continue;
      digests.erase(found);
      fresh.push_back(first + row);
    }
  }

  std::unique_ptr<InsertStatement> batch_;
  std::unique_ptr<InsertStatement> single_;
};

}  // namespace

QString SqliteMismatchText(const SqliteBuild& own, const SqliteBuild& drivers) {
  if (own.version == drivers.version && own.sourceId == drivers.sourceId) return {};
  return QStringLiteral("Qt の SQLite ドライバーの SQLite（%1 %2）がこのプログラムの SQLite（%3 %4）と異なるため、開きません。")
      .arg(drivers.version, drivers.sourceId, own.version, own.sourceId);
}

bool SqliteIsTheDrivers(QSqlDatabase& db, QString* error) {
  QSqlQuery build(db);
  // The SQL functions answer from the driver's library, the C calls below from the one linked
  // here.
  if (!build.exec(QStringLiteral("SELECT sqlite_version(), sqlite_source_id()")) || !build.next()) {
    if (error) *error = SqlErrorText(build);
    return false;
  }
  const QString mismatch = SqliteMismatchText(
      {QString::fromLatin1(sqlite3_libversion()), QString::fromLatin1(sqlite3_sourceid())},
      {build.value(0).toString(), build.value(1).toString()});
  if (mismatch.isEmpty()) return true;
  if (error) *error = mismatch;
  return false;
}

std::unique_ptr<InsertStatement> InsertStatement::Prepare(QSqlDatabase& db, ArchiveUrl::Engine engine,
                                                          const QString& text, QString* error) {
  if (engine == ArchiveUrl::Engine::Postgres) return Prepared<QtInsertStatement, QSqlDatabase&>(db, text, error);
  if (sqlite3* handle = SqliteHandle(db)) return Prepared<SqliteInsertStatement>(handle, text, error);
  if (error) *error = QStringLiteral("SQLite の接続を使えません。");
  return nullptr;
}

std::unique_ptr<RecordInserter> RecordInserter::Make(QSqlDatabase& db, ArchiveUrl::Engine engine, QString* error) {
  std::unique_ptr<InsertStatement> batch =
      InsertStatement::Prepare(db, engine, InsertRecordStatement(engine, kRowsPerStatement), error);
  // Skipped when the batch failed, so that `error` keeps the first cause; the null check below
  // then covers both statements.
  std::unique_ptr<InsertStatement> single =
      batch ? InsertStatement::Prepare(db, engine, InsertRecordStatement(engine, 1), error) : nullptr;
  if (!single) return nullptr;
  return std::make_unique<BatchInserter>(std::move(batch), std::move(single));
}

}  // namespace vordane
