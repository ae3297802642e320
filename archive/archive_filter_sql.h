#pragma once
// The SQL text of the archive's filters and sort orders, and of the queries the history window asks on
// every filter change. The text names only fixed columns; every value the user gave is a placeholder
// whose value travels beside it.

#include <QString>
#include <QVariantList>

#include "archive/archive_query.h"

namespace vordane {

struct SqlCondition {
  QString where;  // "" or " WHERE ..."
  QVariantList values;
};

struct SqlStatement {
  QString text;
  QVariantList values;  // of its placeholders, in order
};

SqlCondition FilterCondition(const ArchiveFilter& filter);

// " ORDER BY ...", ties broken by the archive's own record number.
QString OrderClause(const RecordOrder& order);

// "COUNT(*), <OK count>, <NG count>" over the rows of a query, for a Tally.
QString TallyColumns();

// One page of the records that pass `filter` in `order` (id, device, device serial number, record
// bytes); all of them when `limit` is 0 or less.
SqlStatement RecordsStatement(const ArchiveFilter& filter, const RecordOrder& order, qint64 limit, qint64 offset);
// Per inspection date of the records that pass `filter`: the date and TallyColumns(), in date order;
// the records whose date is not real come first, under the empty date.
SqlStatement YieldByDayStatement(const ArchiveFilter& filter);

// The pattern for `LIKE ? ESCAPE '!'` that matches any text containing `text`.
QString ContainsPattern(const QString& text);

}  // namespace vordane
