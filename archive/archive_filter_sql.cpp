#include "archive/archive_filter_sql.h"

#include <QStringList>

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
    // The names are found in the table of models, a few rows, and their records off the index within
    // a model; every record's slot and name are in that table. The index only narrows the names that
    // the condition then checks, so the answer is the condition's either way.
    QString found =
        (lookup == NameLookup::Server ? QString::fromLatin1(kServerSmallAscii) : QStringLiteral("LOWER(model_name)")) +
        QStringLiteral(" LIKE ? ESCAPE '!'");
    QVariantList values = {ContainsPattern(filter.nameText)};
    if (lookup == NameLookup::SqliteTrigram && filter.nameText.toUcs4().size() >= kShortestIndexedText) {
      found.prepend(
          QStringLiteral("rowid IN (SELECT rowid FROM record_model_names WHERE record_model_names MATCH ?) AND "));
      values.prepend(TrigramPhrase(filter.nameText));
    }
    terms.push_back(QStringLiteral("(model_slot, model_name) IN (SELECT model_slot, model_name FROM record_models "
                                   "WHERE %1)")
                        .arg(found));
    condition.values += values;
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
      "COUNT(*), SUM(CASE WHEN result = 0 THEN 1 ELSE 0 END), SUM(CASE WHEN result = 1 THEN 1 ELSE 0 END)");
}

SqlStatement RecordsStatement(const ArchiveFilter& filter, NameLookup lookup, const RecordOrder& order, qint64 limit,
                              qint64 offset) {
  const SqlCondition condition = FilterCondition(filter, lookup);
  SqlStatement statement{QStringLiteral("SELECT id, device, device_serial, record_bytes FROM records") +
                             condition.where + OrderClause(order),
                         condition.values};
  if (limit > 0) {
    statement.text += QStringLiteral(" LIMIT ? OFFSET ?");
    statement.values << limit << offset;
  }
  return statement;
}

SqlStatement RecordsAfterStatement(const ArchiveFilter& filter, NameLookup lookup, const RecordOrder& order,
                                   const QVariantList& after, qint64 limit) {
  SqlCondition condition = FilterCondition(filter, lookup);
  QStringList key = OrderColumns(order.column);
  key.append(QStringLiteral("id"));
  if (!after.isEmpty()) {
    // A row value compared as a whole: the engines read it as a range of the index in this order.
    QStringList places;
    for (qsizetype i = 0; i < key.size(); ++i) places.append(QStringLiteral("?"));
    condition.where += (condition.where.isEmpty() ? QStringLiteral(" WHERE (") : QStringLiteral(" AND (")) +
                       key.join(QStringLiteral(", ")) +
                       (order.descending ? QStringLiteral(") < (") : QStringLiteral(") > (")) +
                       places.join(QStringLiteral(", ")) + QLatin1Char(')');
    condition.values += after;
  }
  SqlStatement statement{QStringLiteral("SELECT id, device, device_serial, record_bytes, ") +
                             key.join(QStringLiteral(", ")) + QStringLiteral(" FROM records") + condition.where +
                             OrderClause(order) + QStringLiteral(" LIMIT ?"),
                         condition.values};
  statement.values << limit;
  return statement;
}

SqlStatement YieldByDayStatement(const ArchiveFilter& filter, NameLookup lookup) {
  const SqlCondition condition = FilterCondition(filter, lookup);
  return {QStringLiteral("SELECT rec_date, ") + TallyColumns() + QStringLiteral(" FROM records") + condition.where +
              QStringLiteral(" GROUP BY rec_date ORDER BY rec_date"),
          condition.values};
}

}  // namespace vordane
