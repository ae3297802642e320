#include "archive/archive_filter_sql.h"

#include <QStringList>
#include <functional>
#include <limits>

namespace vordane {

// A server's LOWER() follows its locale, which may change more letters than ASCII's (SQLite's changes
// only those); this is ASCII's on every server. The name index of a server is built on it.
const char kServerSmallAscii[] = "translate(model_name, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz')";

QString ContainsPattern(const QString& text) {
  QString escaped;
  for (const QChar c : text) {
    if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_')) escaped += QLatin1Char('!');
    escaped += c;
  }
  for (QChar& c : escaped) {
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
  }
  return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString TrigramPhrase(const QString& text) {
  QString quoted = text;
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {

// The trigram index finds only texts of three characters or more.
constexpr qsizetype kShortestIndexedText = 3;

// The condition of a result choice: fixed codes, no value of the user's.
QString ResultTerm(ResultClass result) {
  switch (result) {
    case ResultClass::Ok:
      return QStringLiteral("result = 0");
    case ResultClass::Ng:
      return QStringLiteral("result = 1");
    case ResultClass::Other:
      break;
  }
  return QStringLiteral("result <> 0 AND result <> 1");
}

}  // namespace

namespace {

// The condition on the rows of record_models whose names contain `text`, and its values.
SqlStatement NamesContaining(const QString& text, NameLookup lookup) {
  QString found =
      (lookup == NameLookup::Server ? QString::fromLatin1(kServerSmallAscii) : QStringLiteral("LOWER(model_name)")) +
      QStringLiteral(" LIKE ? ESCAPE '!'");
  QVariantList values = {ContainsPattern(text)};
  // The index only narrows the names that the condition then checks: the answer is the condition's.
  if (lookup == NameLookup::SqliteTrigram && text.toUcs4().size() >= kShortestIndexedText) {
    found.prepend(
        QStringLiteral("rowid IN (SELECT rowid FROM record_model_names WHERE record_model_names MATCH ?) AND "));
    values.prepend(TrigramPhrase(text));
  }
  return {found, values};
}

}  // namespace

SqlStatement NamedModelsStatement(const QString& text, NameLookup lookup) {
  const SqlStatement found = NamesContaining(text, lookup);
  return {QStringLiteral("SELECT model_slot, model_name FROM record_models WHERE ") + found.text +
              QStringLiteral(" ORDER BY model_slot, model_name"),
          found.values};
}

SqlCondition FilterCondition(const ArchiveFilter& filter, NameLookup lookup) {
  QStringList terms;
  SqlCondition condition;
  const auto add = [&](const char* term, const QVariant& value) {
    terms.push_back(QString::fromLatin1(term));
    condition.values.push_back(value);
  };
  // An empty name is a name: bound as a null text it would be SQL's NULL, which equals nothing.
  const auto text = [](const QString& value) { return QVariant(value.isNull() ? QStringLiteral("") : value); };
  // A record whose date is not real has the empty rec_date, before every date.
  if (filter.from) add("rec_date >= ?", filter.from->toString(Qt::ISODate));
  if (filter.to) add("rec_date > '' AND rec_date <= ?", filter.to->toString(Qt::ISODate));
  if (filter.model) {
    add("model_slot = ?", filter.model->slot);
    add("model_name = ?", text(filter.model->name));
  }
  if (filter.device) {
    add("device = ?", text(filter.device->name));
    add("device_serial = ?", text(filter.device->serial));
  }
  if (filter.result) terms.push_back(ResultTerm(*filter.result));
  if (!filter.nameText.isEmpty()) {
    const SqlStatement found = NamesContaining(filter.nameText, lookup);
    terms.push_back(QStringLiteral("(model_slot, model_name) IN (SELECT model_slot, model_name FROM record_models "
                                   "WHERE ") +
                    found.text + QLatin1Char(')'));
    condition.values += found.values;
  }
  if (!terms.isEmpty()) condition.where = QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
  return condition;
}

namespace {

// The columns a record order sorts by, before the archive's own number.
QStringList OrderColumns(RecordColumn column) {
  switch (column) {
    case RecordColumn::Taken:
      return {QStringLiteral("rec_date"), QStringLiteral("rec_time")};
    case RecordColumn::Device:
      return {QStringLiteral("device"), QStringLiteral("device_serial")};
    case RecordColumn::ModelSlot:
      return {QStringLiteral("model_slot")};
    case RecordColumn::ModelName:
      return {QStringLiteral("model_name")};
    case RecordColumn::Result:
      return {QStringLiteral("result")};
    case RecordColumn::No:
      return {QStringLiteral("record_no")};
    case RecordColumn::Count:
      return {QStringLiteral("record_count")};
    case RecordColumn::Sum:
      return {QStringLiteral("record_sum")};
    case RecordColumn::StepCount:
      return {QStringLiteral("step_count")};
  }
  return {};
}

}  // namespace

QString OrderClause(const RecordOrder& order) {
  const QString direction = order.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
  QStringList columns = OrderColumns(order.column);
  columns.append(QStringLiteral("id"));
  for (QString& column : columns) column += direction;
  return QStringLiteral(" ORDER BY ") + columns.join(QStringLiteral(", "));
}

QString TallyColumns() {
  return QStringLiteral(
      "COALESCE(SUM(records), 0), COALESCE(SUM(CASE WHEN result = 0 THEN records ELSE 0 END), 0), "
      "COALESCE(SUM(CASE WHEN result = 1 THEN records ELSE 0 END), 0)");
}

namespace {

// The records of each part in `order`, as one: on SQLite a compound SELECT, which it merges from each
// part's index in that order. A server's planner sorted every record of the parts instead (800 ms for
// two models of 5,000,000 records): there each part is asked for the first `reach` records in the order
// (0: all), which its index gives, and only those are sorted together. `columns` are those each part
// gives (the order's among them), `bound` adds each part's own condition after its filter's, `tail`
// follows the order.
SqlStatement PartsInOrder(std::span<const ArchiveFilter> parts, NameLookup lookup, const RecordOrder& order,
                          const QStringList& columns, const std::function<void(SqlCondition&)>& bound, qint64 reach,
                          const QString& tail) {
  const bool reached = parts.size() > 1 && lookup == NameLookup::Server && reach > 0;
  QStringList arms;
  SqlStatement statement;
  for (const ArchiveFilter& part : parts) {
    SqlCondition condition = FilterCondition(part, lookup);
    if (bound) bound(condition);
    QString arm = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM records") +
                  condition.where;
    statement.values += condition.values;
    if (reached) {
      arm = QLatin1Char('(') + arm + OrderClause(order) + QStringLiteral(" LIMIT ?)");
      statement.values << reach;
    }
    arms.append(arm);
  }
  statement.text = arms.join(QStringLiteral(" UNION ALL ")) + OrderClause(order) + tail;
  return statement;
}

// The columns a page takes, and those its order needs that are not among them, which the parts' union
// must give for the order to name them.
QStringList PageColumns(const RecordOrder& order) {
  QStringList columns = {QStringLiteral("id"),       QStringLiteral("device"),   QStringLiteral("device_serial"),
                         QStringLiteral("record_bytes"), QStringLiteral("digest"), QStringLiteral("rec_date"),
                         QStringLiteral("rec_time")};
  for (const QString& column : OrderColumns(order.column)) {
    if (!columns.contains(column)) columns.append(column);
  }
  return columns;
}

// `limit` + `offset`, or the largest number when that is more.
qint64 PageEnd(qint64 limit, qint64 offset) {
  return offset > std::numeric_limits<qint64>::max() - limit ? std::numeric_limits<qint64>::max() : limit + offset;
}

}  // namespace

SqlStatement RecordsStatement(std::span<const ArchiveFilter> parts, NameLookup lookup, const RecordOrder& order,
                              qint64 limit, qint64 offset) {
  // Each part's reach is the page's end, which for a page without end is every row.
  const qint64 reach = limit <= 0 ? 0 : PageEnd(limit, offset);
  SqlStatement statement = PartsInOrder(parts, lookup, order, PageColumns(order), {}, reach,
                                        limit > 0 ? QStringLiteral(" LIMIT ? OFFSET ?") : QString());
  if (limit > 0) statement.values << limit << offset;
  return statement;
}

QStringList RecordKeyColumns(const RecordOrder& order) { return OrderColumns(order.column) << QStringLiteral("id"); }

SqlStatement RecordKeyAtStatement(std::span<const ArchiveFilter> parts, NameLookup lookup, const RecordOrder& order,
                                  qint64 offset) {
  SqlStatement statement = PartsInOrder(parts, lookup, order, RecordKeyColumns(order), {}, PageEnd(1, offset),
                                        QStringLiteral(" LIMIT 1 OFFSET ?"));
  statement.values << offset;
  return statement;
}

SqlStatement RecordsAfterStatement(std::span<const ArchiveFilter> parts, NameLookup lookup, const RecordOrder& order,
                                   const QVariantList& after, qint64 limit) {
  const QStringList key = RecordKeyColumns(order);
  const auto bound = [&](SqlCondition& condition) {
    if (after.isEmpty()) return;
    // A row value compared as a whole: the engines read it as a range of the index in this order.
    QStringList places;
    for (qsizetype i = 0; i < key.size(); ++i) places.append(QStringLiteral("?"));
    condition.where += (condition.where.isEmpty() ? QStringLiteral(" WHERE (") : QStringLiteral(" AND (")) +
                       key.join(QStringLiteral(", ")) +
                       (order.descending ? QStringLiteral(") < (") : QStringLiteral(") > (")) +
                       places.join(QStringLiteral(", ")) + QLatin1Char(')');
    condition.values += after;
  };
  SqlStatement statement =
      PartsInOrder(parts, lookup, order, PageColumns(order), bound, limit, QStringLiteral(" LIMIT ?"));
  statement.values << limit;
  return statement;
}

SqlStatement YieldByDayStatement(const ArchiveFilter& filter, NameLookup lookup) {
  const SqlCondition condition = FilterCondition(filter, lookup);
  return {QStringLiteral("SELECT rec_date, ") + TallyColumns() + QStringLiteral(" FROM record_days") + condition.where +
              QStringLiteral(" GROUP BY rec_date ORDER BY rec_date"),
          condition.values};
}

}  // namespace vordane
