#pragma once
// Inserting records into the archive, each engine its own way, inside the caller's transaction. A record
// the archive has (same device, same bytes) is left out.
//
// On a server many rows go in one statement: one statement per record would cost a round trip each.
// SQLite takes one row per statement, bound and run through SQLite's own interface on the Qt SQL
// connection: a statement of many rows keeps a journal of its own (so that it can be undone alone) that
// copies out every index page it touches, and Qt's positional binding formats a placeholder name and
// looks it up for every value, which together cost more than SQLite's inserts themselves.

#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <span>

#include "device/log_record.h"
#include "log/archive_url.h"

namespace vordane {

class RecordInserter {
 public:
  // The inserter for schema `version` on `db`; null with `error` set when its statement cannot be made.
  static std::unique_ptr<RecordInserter> Make(QSqlDatabase& db, ArchiveUrl::Engine engine, int version, QString* error);
  virtual ~RecordInserter() = default;

  // Inserts the records read from `device`; adds the number that were new to `added`.
  virtual bool Insert(const QString& device, std::span<const LogRecord> records, qint64& added, QString* error) = 0;
};

}  // namespace vordane
