#pragma once
// Inserting records into the archive, each engine its own way, inside the caller's transaction. A record
// the archive has (same device, same bytes) is left out.
//
// Many rows go in one statement: one statement per record would cost a round trip each on a server, and
// on SQLite the opening and closing of every index's cursor. On SQLite the statement is bound and run
// through SQLite's own interface on the Qt SQL connection, since Qt's positional binding formats a
// placeholder name and looks it up for every value, which cost more than SQLite's inserts themselves;
// and it is an INSERT OR IGNORE, which no row can make fail half-way, so that SQLite keeps no journal of
// the statement's own (one that copied out every index page the statement touched).

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <memory>
#include <span>
#include <vector>

#include "archive/archive_url.h"

namespace vordane {

// One prepared statement of a fixed number of rows, run again and again with new values: through
// SQLite's own interface on SQLite (see above), through Qt SQL on a server.
class InsertStatement {
 public:
  // Null with `error` set when `text` cannot be prepared.
  static std::unique_ptr<InsertStatement> Prepare(QSqlDatabase& db, ArchiveUrl::Engine engine, const QString& text,
                                                  QString* error);
  virtual ~InsertStatement() = default;
  // Runs the statement with `values`, as many as its placeholders; adds the rows it inserted to `added`,
  // and the first column of each row it returns (RETURNING) to `returned` unless null.
  virtual bool Run(std::span<const QVariant> values, qint64& added, QString* error,
                   std::vector<QByteArray>* returned = nullptr) = 0;
};

// The statement above goes through SQLite's own interface, of the SQLite this program is linked with, on
// the connection Qt's driver opened with its SQLite. Two SQLite libraries in one process would each keep
// their own locks of the same file and its write-ahead log, which can corrupt it: the archive opens only
// when the driver's SQLite is this program's. False with `error` set otherwise, saying both.
bool SqliteIsTheDrivers(QSqlDatabase& db, QString* error);
// Why the archive is not opened when this program's SQLite (`own`: sqlite3_libversion() and
// sqlite3_sourceid()) is not the driver's (`drivers`: its sqlite_version() and sqlite_source_id());
// empty when both are the same.
struct SqliteBuild {
  QString version;
  QString sourceId;
};
QString SqliteMismatchText(const SqliteBuild& own, const SqliteBuild& drivers);

class RecordInserter {
 public:
  // The inserter on `db`; null with `error` set when its statement cannot be made.
  static std::unique_ptr<RecordInserter> Make(QSqlDatabase& db, ArchiveUrl::Engine engine, QString* error);
  virtual ~RecordInserter() = default;

  // Inserts `records` records whose values (RecordValues()) are `values`; adds the number that were new
  // to `added`, and their places among the records to `fresh` (the insert returns the digest of each
  // record it inserted).
  virtual bool Insert(const QVariantList& values, std::size_t records, qint64& added, QString* error,
                      std::vector<std::size_t>& fresh) = 0;
};

}  // namespace vordane
