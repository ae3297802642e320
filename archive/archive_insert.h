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

#include "archive/archive_url.h"

namespace vordane {

class RecordInserter {
 public:
  // The inserter for schema `version` on `db`; null with `error` set when its statement cannot be made.
  static std::unique_ptr<RecordInserter> Make(QSqlDatabase& db, ArchiveUrl::Engine engine, int version, QString* error);
  virtual ~RecordInserter() = default;

  // Inserts `records` records whose values (RecordValues()) are `values`; adds the number that were new
  // to `added`.
  virtual bool Insert(const QVariantList& values, std::size_t records, qint64& added, QString* error) = 0;
};

}  // namespace vordane
