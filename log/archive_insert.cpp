/*
 * Puts records into the archive through statements prepared once and rerun with new values. Make
 * picks the engine's inserter and hands it out only after Prepare has succeeded, so Insert can
 * rely on its statements. Both inserters take their SQL from InsertRecordStatement and their
 * values from AppendRecordValues for the same version, since values meet placeholders by position
 * alone. Insert stops at the first failure with the earlier rows already run and counted in
 * `added`; undoing them is left to the caller's transaction.
 */
#include "log/archive_insert.h"

#include <sqlite3.h>

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>
#include <algorithm>

#include "log/archive_columns.h"
#include "log/archive_sql.h"

namespace vordane {
namespace {

constexpr int kRowsPerServerStatement = 100;

class ServerInserter final : public RecordInserter {
 public:
  ServerInserter(QSqlDatabase& db, int version) : batch_(db), single_(db), version_(version) {}

  bool Prepare(QString* error) {
    if (batch_.prepare(InsertRecordStatement(version_, kRowsPerServerStatement)) &&
        single_.prepare(InsertRecordStatement(version_, 1))) {
      return true;
    }
    // single_ is prepared only once batch_ has succeeded, so a valid error on batch_ means that
    // batch_ is the one that failed.
    if (error) *error = SqlErrorText(batch_.lastError().isValid() ? batch_ : single_);
    return false;
  }

  // Full statements of many rows, the last few records one by one.
  bool Insert(const QString& device, std::span<const LogRecord> records, qint64& added, QString* error) override {
    while (!records.empty()) {
      // 250 records run as two statements of 100 rows, then 50 of one row; an empty span runs
      // nothing and succeeds.
      QSqlQuery& insert = records.size() >= kRowsPerServerStatement ? batch_ : single_;
      const std::size_t rows = &insert == &batch_ ? kRowsPerServerStatement : 1;
      QVariantList values;
      for (const LogRecord& record : records.first(rows)) AppendRecordValues(values, version_, device, record);
      for (qsizetype i = 0; i < values.size(); ++i) insert.bindValue(static_cast<int>(i), values[i]);
      if (!RunPrepared(insert, error)) return false;
      // numRowsAffected gives -1 when the driver cannot tell, which must not lower the total.
      added += std::max(insert.numRowsAffected(), 0);
      records = records.subspan(rows);
    }
    return true;
  }

 private:
  QSqlQuery batch_;
  QSqlQuery single_;
  int version_;
};

class SqliteInserter final : public RecordInserter {
 public:
  SqliteInserter(sqlite3* db, int version) : db_(db), version_(version) {}
  // Finalizing null does nothing, so a failed Prepare needs no case of its own; the connection
  // must still be open here.
  ~SqliteInserter() override { sqlite3_finalize(statement_); }
  SqliteInserter(const SqliteInserter&) = delete;
  SqliteInserter& operator=(const SqliteInserter&) = delete;

  bool Prepare(QString* error) {
    const QByteArray text = InsertRecordStatement(version_, 1).toUtf8();
    return sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &statement_, nullptr) == SQLITE_OK ||
           Failed(error);
  }

  bool Insert(const QString& device, std::span<const LogRecord> records, qint64& added, QString* error) override {
    QVariantList values;
    for (const LogRecord& record : records) {
      values.clear();
      AppendRecordValues(values, version_, device, record);
      for (qsizetype i = 0; i < values.size(); ++i) {
        // SQLite numbers its parameters from 1, the list from 0.
        if (!Bind(static_cast<int>(i) + 1, values[i])) return Failed(error);
      }
      const int stepped = sqlite3_step(statement_);
      // Reset before the result is judged: a stepped statement takes no new bindings until it is
      // reset, and the connection still holds the step's error message for Failed.
      sqlite3_reset(statement_);
      if (stepped != SQLITE_DONE) return Failed(error);
      added += sqlite3_changes(db_);
    }
    return true;
  }

 private:
  // The archive's columns hold text, bytes and integers only.
  bool Bind(int position, const QVariant& value) {
    switch (value.typeId()) {
      case QMetaType::QString: {
        const QByteArray text = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once: `text` is gone when Bind returns,
        // before the statement is stepped.
        return sqlite3_bind_text(statement_, position, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
               SQLITE_OK;
      }
      case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(statement_, position, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT) ==
               SQLITE_OK;
      }
      default:
        return sqlite3_bind_int64(statement_, position, value.toLongLong()) == SQLITE_OK;
    }
  }

  bool Failed(QString* error) const {
    if (error) *error = QString::fromUtf8(sqlite3_errmsg(db_));
    return false;
  }

  sqlite3* db_;
  int version_;
  sqlite3_stmt* statement_ = nullptr;
};

// The connection's own SQLite handle (Qt's SQLite driver is built on the system's libsqlite3, as this
// program is); null when the driver gives none.
sqlite3* SqliteHandle(const QSqlDatabase& db) {
  const QVariant handle = db.driver()->handle();
  // The variant holds the pointer itself, so constData points at a sqlite3*; the type name is
  // compared first because the cast below checks nothing.
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(handle.constData());
}

}  // namespace

std::unique_ptr<RecordInserter> RecordInserter::Make(QSqlDatabase& db, ArchiveUrl::Engine engine, int version,
                                                     QString* error) {
  if (engine == ArchiveUrl::Engine::Postgres) {
    auto inserter = std::make_unique<ServerInserter>(db, version);
    return inserter->Prepare(error) ? std::move(inserter) : nullptr;
  }
  sqlite3* handle = SqliteHandle(db);
  if (!handle) {
    if (error) *error = QStringLiteral("SQLite の接続を使えません。");
    return nullptr;
  }
  auto inserter = std::make_unique<SqliteInserter>(handle, version);
  return inserter->Prepare(error) ? std::move(inserter) : nullptr;
}

}  // namespace vordane
