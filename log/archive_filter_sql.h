#pragma once
// The SQL text of the archive's filters and sort orders. The text names only fixed columns; every
// value the user gave is a placeholder whose value travels beside it.

#include <QString>
#include <QVariantList>

#include "log/archive_query.h"

namespace vordane {

struct SqlCondition {
  QString where;  // "" or " WHERE ..."
  QVariantList values;
};

SqlCondition FilterCondition(const ArchiveFilter& filter);

// " ORDER BY ...", ties broken by the archive's own record number.
QString OrderClause(const RecordOrder& order);

// The pattern for `LIKE ? ESCAPE '!'` that matches any text containing `text`.
QString ContainsPattern(const QString& text);

}  // namespace vordane
