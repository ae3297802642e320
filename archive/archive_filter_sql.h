#pragma once
// The SQL text of the archive's filters and sort orders, and of the queries the history window asks on
// every filter change. The text names only fixed columns; every value the user gave is a placeholder
// whose value travels beside it.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <span>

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

// How the name text is looked up among the archive's model names: in an SQLite file through its
// trigram index of them, or by the condition alone (a file whose SQLite has no trigram tokenizer); on
// a server, whose planner takes its trigram index by itself. Either way the names found are those that
// contain the text, its ASCII letters in either case and every other character as it is.
enum class NameLookup { SqliteTrigram, SqliteScan, Server };

// The models (slot, name) whose names contain `text`, in slot and name order. The archive turns a
// filter's name text that names a few models into one filter per such model (their records are the
// filter's), so that every query below reads the index within a model.
SqlStatement NamedModelsStatement(const QString& text, NameLookup lookup);

// The model name with its ASCII letters in small letters, in a server's SQL.
extern const char kServerSmallAscii[];

// The filter's condition; a name text in it is the condition that the record's model (slot and name) is
// one of those NamedModelsStatement() finds.
SqlCondition FilterCondition(const ArchiveFilter& filter, NameLookup lookup);

// " ORDER BY ...", ties broken by the archive's own record number.
QString OrderClause(const RecordOrder& order);

// "<records>, <OK records>, <NG records>" over rows of the day summaries (record_days), for a Tally.
// The summaries have the columns the filters name, so FilterCondition() selects their rows too.
QString TallyColumns();

// One page of the records that pass any of `parts` in `order` (id, device, device serial number, record
// bytes, their digest, date and time, then the order's other columns); all of them when `limit` is 0 or
// less.
SqlStatement RecordsStatement(std::span<const ArchiveFilter> parts, NameLookup lookup, const RecordOrder& order,
                              qint64 limit, qint64 offset);
// The columns that place a record in `order`: its order's columns and the id.
QStringList RecordKeyColumns(const RecordOrder& order);
// The RecordKeyColumns() of the record at `offset` (from 0) in `order` among those that pass any of
// `parts`: no row when there are not so many. It reads an index that holds the key, not the records.
SqlStatement RecordKeyAtStatement(std::span<const ArchiveFilter> parts, NameLookup lookup, const RecordOrder& order,
                                  qint64 offset);
// The page of `limit` records (as RecordsStatement's rows) that follow, in `order`, the record whose
// RecordKeyColumns() are `after`; the first page when `after` is empty. Each page starts at its place
// in an index instead of counting the records before it.
SqlStatement RecordsAfterStatement(std::span<const ArchiveFilter> parts, NameLookup lookup, const RecordOrder& order,
                                   const QVariantList& after, qint64 limit);
// Per inspection date of the records that pass `filter`: the date and TallyColumns(), in date order;
// the records whose date is not real come first, under the empty date.
SqlStatement YieldByDayStatement(const ArchiveFilter& filter, NameLookup lookup);

// The pattern for `LIKE ? ESCAPE '!'` that matches any text containing `text`, its ASCII letters in
// small letters (the names are compared with theirs so, every other character as it is).
QString ContainsPattern(const QString& text);
// The FTS5 query for the names containing `text` (of three characters or more, the shortest a trigram
// index finds), ASCII and other letters alike in either case: a superset of ContainsPattern's.
QString TrigramPhrase(const QString& text);

}  // namespace vordane
