#include "archive/step_summaries.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <algorithm>
#include <functional>
#include <set>
#include <span>

#include "archive/archive_columns.h"
#include "archive/archive_insert.h"
#include "archive/archive_sql.h"

namespace vordane {
namespace {

using Engine = ArchiveUrl::Engine;

// Rows in one upsert statement (a day row has 40 values); the rows after the last full statement go one
// by one.
constexpr std::size_t kRowsPerStatement = 50;
// A build of the summaries of many records writes what it gathered once it holds this many rows, so
// that its memory stays small whatever the archive holds.
constexpr std::size_t kMostGatheredRows = 20000;

const QStringList kGroupColumns = {QStringLiteral("rec_date"), QStringLiteral("device"),
                                   QStringLiteral("device_serial"), QStringLiteral("model_slot"),
                                   QStringLiteral("model_name")};
const QStringList kStepColumns = {QStringLiteral("result"), QStringLiteral("entry"), QStringLiteral("quantity"),
                                  QStringLiteral("low_bits"), QStringLiteral("high_bits")};
// Added up when rows meet.
const QStringList kCountColumns = {
    QStringLiteral("n"),      QStringLiteral("not_finite"),  QStringLiteral("sum_dev"), QStringLiteral("sum_dev_rest"),
    QStringLiteral("sum_sq"), QStringLiteral("sum_sq_rest"), QStringLiteral("below"),   QStringLiteral("above")};

QStringList BinColumns() {
  QStringList columns;
  for (int bin = 1; bin <= kStepBinsWithin; ++bin) columns.append(QStringLiteral("bin_%1").arg(bin));
  return columns;
}

QString Joined(const QStringList& columns) { return columns.join(QStringLiteral(", ")); }

// A text as a value: never bound as SQL's NULL, which the columns refuse and which equals nothing.
QVariant Text(const QString& text) { return QVariant(text.isNull() ? QStringLiteral("") : text); }

// The month a day row adds to: "YYYY-MM", or empty for the records without a real date.
QString MonthOf(const QString& date) { return date.left(7); }

struct StepRow {
  StepLimits limits;
  StepGathering gathered;
};

QVariant Bits(std::uint32_t bits) { return QVariant(static_cast<qlonglong>(bits)); }

// The values of the sums, in kCountColumns' order with least and most after them.
void AppendMoments(QVariantList& values, const StepMoments& m) {
  values << QVariant(static_cast<qlonglong>(m.values)) << QVariant(static_cast<qlonglong>(m.notFinite))
         << QVariant(m.sum) << QVariant(m.sumRest) << QVariant(m.sumSquares) << QVariant(m.squaresRest)
         << QVariant(static_cast<qlonglong>(m.below)) << QVariant(static_cast<qlonglong>(m.above)) << QVariant(m.least)
         << QVariant(m.most);
}

// "t.c = t.c + excluded.c, ..." and the least and most kept as the smaller and the larger of the
// values there are (a row of no finite value has none).
QString AddedUp(const QString& table, const QStringList& added) {
  QStringList sets;
  for (const QString& column : added) sets.append(QStringLiteral("%1 = %2.%1 + excluded.%1").arg(column, table));
  sets.append(QStringLiteral("least = CASE WHEN excluded.n = 0 THEN %1.least WHEN %1.n = 0 OR excluded.least < "
                             "%1.least THEN excluded.least ELSE %1.least END")
                  .arg(table));
  sets.append(QStringLiteral("most = CASE WHEN excluded.n = 0 THEN %1.most WHEN %1.n = 0 OR excluded.most > "
                             "%1.most THEN excluded.most ELSE %1.most END")
                  .arg(table));
  return sets.join(QStringLiteral(", "));
}

// INSERT INTO `table` (`columns`) VALUES (...) × rows ON CONFLICT (`key`) DO UPDATE SET `update`.
QString Upsert(const QString& table, const QStringList& columns, const QStringList& key, const QString& update,
               std::size_t rows) {
  QStringList marks;
  for (qsizetype i = 0; i < columns.size(); ++i) marks.append(QStringLiteral("?"));
  const QString row = QLatin1Char('(') + Joined(marks) + QLatin1Char(')');
  QStringList all;
  for (std::size_t i = 0; i < rows; ++i) all.append(row);
  return QStringLiteral("INSERT INTO %1 (%2) VALUES %3 ON CONFLICT (%4) DO UPDATE SET %5")
      .arg(table, Joined(columns), Joined(all), Joined(key), update);
}

// Runs the upsert over `values`, `perRow` values a row: full statements of many rows, the rest one by one.
bool RunRows(QSqlDatabase& db, Engine engine, const std::function<QString(std::size_t rows)>& statement,
             const QVariantList& values, std::size_t perRow, QString* error) {
  const std::span<const QVariant> all(values.constData(), static_cast<std::size_t>(values.size()));
  std::size_t rows = all.size() / perRow;
  std::unique_ptr<InsertStatement> batch;
  std::unique_ptr<InsertStatement> single;
  qint64 changed = 0;
  for (std::size_t at = 0; rows > 0;) {
    const bool full = rows >= kRowsPerStatement;
    std::unique_ptr<InsertStatement>& prepared = full ? batch : single;
    if (!prepared) prepared = InsertStatement::Prepare(db, engine, statement(full ? kRowsPerStatement : 1), error);
    if (!prepared) return false;
    const std::size_t taken = full ? kRowsPerStatement : 1;
    if (!prepared->Run(all.subspan(at, perRow * taken), changed, error)) return false;
    at += perRow * taken;
    rows -= taken;
  }
  return true;
}

struct MonthRow {
  StepMoments moments;
  QString first;
  QString last;
};

using MonthKey = std::tuple<QString, QString, QString, std::int32_t, QString, std::int32_t, int, int, StepLimits>;

bool RunBound(QSqlDatabase& db, const QString& text, const QVariantList& values, QString* error) {
  QSqlQuery query(db);
  if (!query.prepare(text)) {
    if (error) *error = SqlErrorText(query);
    return false;
  }
  for (qsizetype i = 0; i < values.size(); ++i) query.bindValue(static_cast<int>(i), values[i]);
  return RunPrepared(query, error);
}

QString GroupCondition() {
  QStringList terms;
  for (const QString& column : kGroupColumns) terms.append(column + QStringLiteral(" = ?"));
  return terms.join(QStringLiteral(" AND "));
}

QVariantList GroupValues(const StepGroup& group) {
  return {Text(group.date), Text(group.device.name), Text(group.device.serial), group.slot, Text(group.name)};
}

}  // namespace

struct StepSummaryGatherer::Rows {
  // By entry and quantity (entry × 2 + quantity); a few sets of limits each, usually one.
  std::array<std::vector<StepRow>, kLogStepEntries * 2> steps;
};

StepSummaryGatherer::StepSummaryGatherer() = default;
StepSummaryGatherer::~StepSummaryGatherer() = default;

void StepSummaryGatherer::Add(const StepGroup& group, const LogRecord& record) {
  // The records of a store come by time: most are of the group the one before was.
  if (!last_ || lastKey_.second != record.result || !(lastKey_.first == group)) {
    lastKey_ = {group, record.result};
    std::unique_ptr<Rows>& rows = groups_[lastKey_];
    if (!rows) rows = std::make_unique<Rows>();
    last_ = rows.get();
  }
  for (int entry = 1; entry < record.StepEntries(); ++entry) {
    if (!EntryMeasures(record, entry)) continue;
    for (const StepQuantity quantity : {StepQuantity::Current, StepQuantity::Voltage}) {
      // Limits of 0 and 0 (not judged) are kept too: the limits applied are held against a spec's.
      const StepLimits limits = AppliedLimits(record, entry, quantity);
      std::vector<StepRow>& sets = last_->steps[static_cast<std::size_t>(entry * 2 + static_cast<int>(quantity))];
      auto row =
          std::find_if(sets.begin(), sets.end(), [&limits](const StepRow& each) { return each.limits == limits; });
      if (row == sets.end()) {
        sets.push_back({limits, {}});
        row = sets.end() - 1;
        ++rows_;
      }
      row->gathered.Add(MeasuredValue(record, entry, quantity), limits);
    }
  }
}

std::map<StepRowKey, StepMoments> StepSummaryGatherer::DayRows() const {
  std::map<StepRowKey, StepMoments> days;
  for (const auto& [key, rows] : groups_) {
    for (std::size_t step = 0; step < rows->steps.size(); ++step) {
      for (const StepRow& row : rows->steps[step]) {
        days[{key.first, key.second, static_cast<int>(step / 2), static_cast<StepQuantity>(step % 2), row.limits}] =
            row.gathered.Total(row.limits);
      }
    }
  }
  return days;
}

bool StepSummaryGatherer::Write(QSqlDatabase& db, Engine engine, bool months, QString* error) {
  const QStringList bins = BinColumns();
  const QStringList dayColumns = kGroupColumns + kStepColumns + kCountColumns +
                                 QStringList{QStringLiteral("least"), QStringLiteral("most")} + bins;
  QVariantList days;
  std::map<MonthKey, MonthRow> byMonth;
  for (auto& [key, rows] : groups_) {
    const StepGroup& group = key.first;
    for (std::size_t step = 0; step < rows->steps.size(); ++step) {
      std::vector<StepRow>& sets = rows->steps[step];
      std::sort(sets.begin(), sets.end(), [](const StepRow& a, const StepRow& b) { return a.limits < b.limits; });
      const int entry = static_cast<int>(step / 2);
      const int quantity = static_cast<int>(step % 2);
      for (const StepRow& row : sets) {
        const StepMoments total = row.gathered.Total(row.limits);
        days << Text(group.date) << Text(group.device.name) << Text(group.device.serial) << group.slot
             << Text(group.name) << key.second << entry << quantity << Bits(row.limits.lowBits)
             << Bits(row.limits.highBits);
        AppendMoments(days, total);
        for (const qint64 count : row.gathered.within()) days << QVariant(static_cast<qlonglong>(count));
        if (!months) continue;
        MonthRow& month = byMonth[{MonthOf(group.date), group.device.name, group.device.serial, group.slot, group.name,
                                   key.second, entry, quantity, row.limits}];
        month.moments.Merge(total);
        if (month.first.isNull() || group.date < month.first) month.first = group.date;
        if (month.last.isNull() || group.date > month.last) month.last = group.date;
      }
    }
  }
  groups_.clear();
  last_ = nullptr;
  rows_ = 0;
  const QStringList dayKey = kGroupColumns + kStepColumns;
  const QString dayUpdate = AddedUp(QStringLiteral("step_days"), kCountColumns + bins);
  if (!RunRows(
          db, engine,
          [&](std::size_t n) { return Upsert(QStringLiteral("step_days"), dayColumns, dayKey, dayUpdate, n); }, days,
          static_cast<std::size_t>(dayColumns.size()), error)) {
    return false;
  }
  if (!months || byMonth.empty()) return true;
  QStringList monthKey = dayKey;
  monthKey[0] = QStringLiteral("rec_month");
  const QStringList monthColumns = monthKey + QStringList{QStringLiteral("first_date"), QStringLiteral("last_date")} +
                                   kCountColumns + QStringList{QStringLiteral("least"), QStringLiteral("most")};
  QVariantList values;
  for (const auto& [key, row] : byMonth) {
    const auto& [month, device, serial, slot, name, result, entry, quantity, limits] = key;
    values << Text(month) << Text(device) << Text(serial) << slot << Text(name) << result << entry << quantity
           << Bits(limits.lowBits) << Bits(limits.highBits) << Text(row.first) << Text(row.last);
    AppendMoments(values, row.moments);
  }
  const QString monthUpdate =
      AddedUp(QStringLiteral("step_months"), kCountColumns) +
      QStringLiteral(
          ", first_date = CASE WHEN excluded.first_date < step_months.first_date THEN excluded.first_date "
          "ELSE step_months.first_date END, last_date = CASE WHEN excluded.last_date > "
          "step_months.last_date THEN excluded.last_date ELSE step_months.last_date END");
  return RunRows(
      db, engine,
      [&](std::size_t n) { return Upsert(QStringLiteral("step_months"), monthColumns, monthKey, monthUpdate, n); },
      values, static_cast<std::size_t>(monthColumns.size()), error);
}

std::optional<bool> StepSummariesStale(QSqlDatabase& db, QString* error) {
  QSqlQuery marks(db);
  marks.setForwardOnly(true);
  if (!marks.exec(QStringLiteral("SELECT 1 FROM step_stale LIMIT 1"))) {
    if (error) *error = SqlErrorText(marks);
    return std::nullopt;
  }
  const bool any = marks.next();
  if (FetchFailed(marks, error)) return std::nullopt;
  return any;
}

namespace {

// The stale groups, each locked on a server until the rebuild ends (see the trigger).
std::optional<std::vector<StepGroup>> StaleGroups(QSqlDatabase& db, Engine engine, QString* error) {
  QSqlQuery marks(db);
  marks.setForwardOnly(true);
  if (!marks.exec(
          QStringLiteral("SELECT %1 FROM step_stale%2")
              .arg(Joined(kGroupColumns), engine == Engine::Postgres ? QStringLiteral(" FOR UPDATE") : QString()))) {
    if (error) *error = SqlErrorText(marks);
    return std::nullopt;
  }
  std::vector<StepGroup> groups;
  while (marks.next()) {
    groups.push_back({marks.value(0).toString(), ArchivedDevice(marks.value(1).toString(), marks.value(2).toString()),
                      marks.value(3).toInt(), marks.value(4).toString()});
  }
  if (FetchFailed(marks, error)) return std::nullopt;
  // In the order of the day rows' key, the order in which a store locks them.
  std::sort(groups.begin(), groups.end());
  return groups;
}

// The record of a row of `group`, read as every read of stored bytes is: bytes of another length, or
// not those the digest was made of (a disk or a hand changed them), are summarised nowhere.
std::optional<LogRecord> CheckedRecord(qlonglong id, const QByteArray& bytes, const QByteArray& digest,
                                       const StepGroup& group, const QString& time, QString* error) {
  std::optional<LogRecord> record = DecodeStoredRecord(bytes);
  if (!record) {
    if (error) *error = WrongSizeRecordText(StoredRecordName(id, group.device, group.date, time), bytes.size());
    return std::nullopt;
  }
  if (!MatchesDigest({reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())},
                     digest)) {
    if (error) *error = DamagedRecordText(StoredRecordName(id, group.device, group.date, time));
    return std::nullopt;
  }
  return record;
}

// Adds the records of `group` to `gatherer`.
bool GatherGroup(QSqlDatabase& db, const StepGroup& group, StepSummaryGatherer& gatherer, QString* error) {
  QSqlQuery records(db);
  records.setForwardOnly(true);
  if (!records.prepare(
          QStringLiteral("SELECT id, record_bytes, digest, rec_time FROM records WHERE %1 ORDER BY id").arg(GroupCondition()))) {
    if (error) *error = SqlErrorText(records);
    return false;
  }
  const QVariantList values = GroupValues(group);
  for (qsizetype i = 0; i < values.size(); ++i) records.bindValue(static_cast<int>(i), values[i]);
  if (!RunPrepared(records, error)) return false;
  while (records.next()) {
    const std::optional<LogRecord> record = CheckedRecord(records.value(0).toLongLong(), records.value(1).toByteArray(),
                                                          records.value(2).toByteArray(), group,
                                                          records.value(3).toString(), error);
    if (!record) return false;
    gatherer.Add(group, *record);
  }
  return !FetchFailed(records, error);
}

// "INSERT INTO step_months ... SELECT ... FROM step_days WHERE `where` GROUP BY ...": the month rows
// made from the day rows `where` selects (its values bound after the statement is prepared).
QString MonthsFromDays(const QString& where) {
  const QString key = QStringLiteral(
      "device, device_serial, model_slot, model_name, result, entry, quantity, low_bits, high_bits");
  return QStringLiteral(
             "INSERT INTO step_months (rec_month, %1, first_date, last_date, n, not_finite, sum_dev, sum_dev_rest, "
             "sum_sq, sum_sq_rest, below, above, least, most) SELECT substr(rec_date, 1, 7), %1, MIN(rec_date), "
             "MAX(rec_date), SUM(n), SUM(not_finite), SUM(sum_dev), SUM(sum_dev_rest), SUM(sum_sq), SUM(sum_sq_rest), "
             "SUM(below), SUM(above), COALESCE(MIN(CASE WHEN n > 0 THEN least END), 0), "
             "COALESCE(MAX(CASE WHEN n > 0 THEN most END), 0) FROM step_days%2 GROUP BY substr(rec_date, 1, 7), %1")
      .arg(key, where);
}

// The month rows of `month` and `group`'s device and model, made again from the day rows.
bool RebuildMonth(QSqlDatabase& db, const QString& month, const StepGroup& group, QString* error) {
  const QVariantList values = {Text(month), Text(group.device.name), Text(group.device.serial), group.slot,
                               Text(group.name)};
  return RunBound(db,
                  QStringLiteral("DELETE FROM step_months WHERE rec_month = ? AND device = ? AND device_serial = ? "
                                 "AND model_slot = ? AND model_name = ?"),
                  values, error) &&
         RunBound(db,
                  MonthsFromDays(QStringLiteral(" WHERE substr(rec_date, 1, 7) = ? AND device = ? AND "
                                                "device_serial = ? AND model_slot = ? AND model_name = ?")),
                  values, error);
}

// The summaries of every record, of an archive that had none: the records read in slices by id (so
// that neither engine holds a result open while the same connection writes), the months made from the
// days at the end. A record that fails its check is left out instead of stopping the build (the
// archive's check names it).
bool BuildAllStepSummaries(QSqlDatabase& db, Engine engine, QString* error) {
  QSqlQuery select(db);
  if (!select.prepare(QStringLiteral("SELECT id, %1, record_bytes, digest, rec_time FROM records WHERE id > ? ORDER BY id LIMIT 5000")
                          .arg(Joined(kGroupColumns)))) {
    if (error) *error = SqlErrorText(select);
    return false;
  }
  StepSummaryGatherer gatherer;
  for (qlonglong last = 0;;) {
    select.bindValue(0, last);
    if (!RunPrepared(select, error)) return false;
    bool any = false;
    while (select.next()) {
      any = true;
      last = select.value(0).toLongLong();
      const StepGroup group{select.value(1).toString(),
                            ArchivedDevice(select.value(2).toString(), select.value(3).toString()),
                            select.value(4).toInt(), select.value(5).toString()};
      const std::optional<LogRecord> record = CheckedRecord(last, select.value(6).toByteArray(),
                                                            select.value(7).toByteArray(), group,
                                                            select.value(8).toString(), error);
      if (!record) continue;
      gatherer.Add(group, *record);
    }
    if (FetchFailed(select, error)) return false;
    select.finish();
    if (!any) break;
    if (gatherer.rows() >= kMostGatheredRows && !gatherer.Write(db, engine, false, error)) return false;
  }
  return gatherer.Write(db, engine, false, error) && RunSql(db, MonthsFromDays(QString()), error);
}

}  // namespace

bool RebuildStaleStepSummaries(QSqlDatabase& db, Engine engine, QString* error) {
  const std::optional<std::vector<StepGroup>> stale = StaleGroups(db, engine, error);
  if (!stale) return false;
  StepSummaryGatherer gatherer;
  std::set<std::pair<QString, StepGroup>> months;  // by month, the group's device and model (its date cleared)
  for (const StepGroup& group : *stale) {
    if (!RunBound(db, QStringLiteral("DELETE FROM step_days WHERE ") + GroupCondition(), GroupValues(group), error) ||
        !GatherGroup(db, group, gatherer, error)) {
      return false;
    }
    if (gatherer.rows() >= kMostGatheredRows && !gatherer.Write(db, engine, false, error)) return false;
    StepGroup model = group;
    model.date.clear();
    months.emplace(MonthOf(group.date), model);
  }
  if (!gatherer.Write(db, engine, false, error)) return false;
  for (const auto& [month, group] : months) {
    if (!RebuildMonth(db, month, group, error)) return false;
  }
  for (const StepGroup& group : *stale) {
    if (!RunBound(db, QStringLiteral("DELETE FROM step_stale WHERE ") + GroupCondition(), GroupValues(group), error))
      return false;
  }
  return true;
}

bool RebuildAllStepSummaries(QSqlDatabase& db, Engine engine, qint64* rows, QString* error) {
  for (const char* table : {"step_days", "step_months", "step_stale"}) {
    if (!RunSql(db, QStringLiteral("DELETE FROM ") + QString::fromLatin1(table), error)) return false;
  }
  if (!BuildAllStepSummaries(db, engine, error)) return false;
  QSqlQuery count(db);
  if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM step_days")) || !count.next()) {
    if (error) *error = SqlErrorText(count);
    return false;
  }
  *rows = count.value(0).toLongLong();
  return true;
}

bool CreateStepSummaries(QSqlDatabase& db, Engine engine, QString* error) {
  const bool sqlite = engine == Engine::Sqlite;
  const QString integer = sqlite ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT");
  const QString real = sqlite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION");
  const QString withoutRowid = sqlite ? QStringLiteral(" WITHOUT ROWID") : QString();
  const QString keyTypes = QStringLiteral(
                               "device TEXT NOT NULL, device_serial TEXT NOT NULL, model_slot INTEGER NOT NULL, "
                               "model_name TEXT NOT NULL, result INTEGER NOT NULL, entry INTEGER NOT NULL, "
                               "quantity INTEGER NOT NULL, low_bits %1 NOT NULL, high_bits %1 NOT NULL, ")
                               .arg(integer);
  const QString sumTypes = QStringLiteral(
                               "n %1 NOT NULL, not_finite %1 NOT NULL, sum_dev %2 NOT NULL, sum_dev_rest %2 NOT NULL, "
                               "sum_sq %2 NOT NULL, sum_sq_rest %2 NOT NULL, below %1 NOT NULL, above %1 NOT NULL, "
                               "least %2 NOT NULL, most %2 NOT NULL, ")
                               .arg(integer, real);
  QStringList binTypes;
  for (const QString& column : BinColumns())
    binTypes.append(column + QLatin1Char(' ') + integer + QStringLiteral(" NOT NULL"));
  const QString step = QStringLiteral("model_slot, model_name, entry, quantity, low_bits, high_bits");
  QStringList statements = {
      // By day: the key the filters of dates, devices and models read a range of; one step's days
      // through the index by step.
      QStringLiteral("CREATE TABLE step_days (rec_date TEXT NOT NULL, %1%2%3, PRIMARY KEY (%4))%5")
          .arg(keyTypes, sumTypes, Joined(binTypes), Joined(kGroupColumns + kStepColumns), withoutRowid),
      QStringLiteral("CREATE INDEX step_days_by_step ON step_days (%1, rec_date)").arg(step),
      // By month, in the capability table's order, which its grouping then reads as it is.
      QStringLiteral("CREATE TABLE step_months (rec_month TEXT NOT NULL, %1first_date TEXT NOT NULL, "
                     "last_date TEXT NOT NULL, %2PRIMARY KEY (%3, rec_month, device, device_serial, result))%4")
          .arg(keyTypes, sumTypes, step, withoutRowid),
      QStringLiteral("CREATE TABLE step_stale (%1, deleted %2 NOT NULL, PRIMARY KEY (%3))%4")
          .arg(QStringLiteral("rec_date TEXT NOT NULL, device TEXT NOT NULL, device_serial TEXT NOT NULL, "
                              "model_slot INTEGER NOT NULL, model_name TEXT NOT NULL"),
               integer, Joined(kGroupColumns), withoutRowid),
  };
  const QString groups = Joined(kGroupColumns);
  if (sqlite) {
    statements << QStringLiteral(
                      "CREATE TRIGGER records_steps_stale AFTER DELETE ON records BEGIN "
                      "INSERT INTO step_stale (%1, deleted) VALUES (old.rec_date, old.device, old.device_serial, "
                      "old.model_slot, old.model_name, 1) ON CONFLICT (%1) DO UPDATE SET deleted = deleted + 1; END")
                      .arg(groups);
  } else {
    // An update of a mark, not a skip, waits for a rebuild that holds it, and so marks the group again
    // when the rebuild read the records before this deletion.
    statements << QStringLiteral(
                      "CREATE FUNCTION step_days_stale() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                      "INSERT INTO step_stale (%1, deleted) SELECT %1, COUNT(*) FROM deleted GROUP BY %1 ORDER BY %1 "
                      "ON CONFLICT (%1) DO UPDATE SET deleted = step_stale.deleted + excluded.deleted; "
                      "RETURN NULL; END $$")
                      .arg(groups)
               << QStringLiteral(
                      "CREATE TRIGGER records_steps_stale AFTER DELETE ON records REFERENCING OLD TABLE AS deleted "
                      "FOR EACH STATEMENT EXECUTE FUNCTION step_days_stale()");
  }
  for (const QString& statement : statements) {
    if (!RunSql(db, statement, error)) return false;
  }
  return true;
}

}  // namespace vordane
