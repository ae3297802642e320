#include "archive/archive_filter_sql.h"

#include <QStringList>

namespace vordane {

QString ContainsPattern(const QString& text) {
  QString escaped;
  for (const QChar c : text) {
    if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_')) escaped += QLatin1Char('!');
    escaped += c;
  }
  return QLatin1Char('%') + escaped.toLower() + QLatin1Char('%');
}

namespace {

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

SqlCondition FilterCondition(const ArchiveFilter& filter) {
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
  if (!filter.nameText.isEmpty()) add("LOWER(model_name) LIKE ? ESCAPE '!'", ContainsPattern(filter.nameText));
  if (!terms.isEmpty()) condition.where = QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
  return condition;
}

QString OrderClause(const RecordOrder& order) {
  const char* direction = order.descending ? " DESC" : " ASC";
  QString columns;
  switch (order.column) {
    case RecordColumn::Taken:
      columns = QStringLiteral("rec_date%1, rec_time%1");
      break;
    case RecordColumn::Device:
      columns = QStringLiteral("device%1, device_serial%1");
      break;
    case RecordColumn::ModelSlot:
      columns = QStringLiteral("model_slot%1");
      break;
    case RecordColumn::ModelName:
      columns = QStringLiteral("model_name%1");
      break;
    case RecordColumn::Result:
      columns = QStringLiteral("result%1");
      break;
    case RecordColumn::No:
      columns = QStringLiteral("record_no%1");
      break;
    case RecordColumn::Count:
      columns = QStringLiteral("record_count%1");
      break;
    case RecordColumn::Sum:
      columns = QStringLiteral("record_sum%1");
      break;
    case RecordColumn::StepCount:
      columns = QStringLiteral("step_count%1");
      break;
  }
  return QStringLiteral(" ORDER BY ") + columns.arg(QString::fromLatin1(direction)) + QStringLiteral(", id") +
         QString::fromLatin1(direction);
}

QString TallyColumns() {
  return QStringLiteral(
      "COUNT(*), SUM(CASE WHEN result = 0 THEN 1 ELSE 0 END), SUM(CASE WHEN result = 1 THEN 1 ELSE 0 END)");
}

SqlStatement RecordsStatement(const ArchiveFilter& filter, const RecordOrder& order, qint64 limit, qint64 offset) {
  const SqlCondition condition = FilterCondition(filter);
  SqlStatement statement{QStringLiteral("SELECT id, device, device_serial, record_bytes FROM records") +
                             condition.where + OrderClause(order),
                         condition.values};
  if (limit > 0) {
    statement.text += QStringLiteral(" LIMIT ? OFFSET ?");
    statement.values << limit << offset;
  }
  return statement;
}

SqlStatement YieldByDayStatement(const ArchiveFilter& filter) {
  const SqlCondition condition = FilterCondition(filter);
  return {QStringLiteral("SELECT rec_date, ") + TallyColumns() + QStringLiteral(" FROM records") + condition.where +
              QStringLiteral(" GROUP BY rec_date ORDER BY rec_date"),
          condition.values};
}

}  // namespace vordane
