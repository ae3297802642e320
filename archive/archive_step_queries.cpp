// The archive's queries of the measurement statistics, over the step summaries (step_summaries.h).
#include <QSqlQuery>
#include <QStringList>
#include <map>

#include "archive/archive.h"
#include "archive/archive_filter_sql.h"
#include "archive/archive_sql.h"
#include "archive/step_summaries.h"

namespace vordane {
namespace {

// Where a filter's records lie in the summaries: whole months in the month rows, the days of a month
// taken only in part in the day rows.
struct SummarySpans {
  // If this stays false and `days` is empty, no query runs and the result is an empty table, not
  // an error.
  bool months = false;                // whether any month is read whole
  // Both ends are inclusive; an unset one leaves that side open.
  std::optional<QString> firstMonth;  // "YYYY-MM", the months read whole from it on
  std::optional<QString> lastMonth;
  bool realDatesOnly = false;  // a date bound leaves out the records without a real date
  // Inclusive ranges, at most two: the cut-off start and the cut-off end. No day in them lies in a
  // month read whole, otherwise its records would be counted twice.
  std::vector<std::pair<QDate, QDate>> days;
};

// From 2024-01-15 to 2024-03-10 gives the days 01-15 to 01-31 and 03-01 to 03-10, with 2024-02 as
// both first and last month. `from` and `to` shrink to what is still uncovered as each end is cut
// off.
SummarySpans SpansOf(const ArchiveFilter& filter) {
  SummarySpans spans;
  spans.months = true;
  if (!filter.from && !filter.to) return spans;
  // Stays false until both ends are cut, so that the early returns below never ask for a whole
  // month.
  spans.months = false;
  spans.realDatesOnly = true;
  std::optional<QDate> from = filter.from;
  std::optional<QDate> to = filter.to;
  if (from && to && *from > *to) return spans;  // no record passes
  if (from && from->day() != 1) {
    QDate end(from->year(), from->month(), from->daysInMonth());
    // Both bounds may lie in one month: 05-10 to 05-20 becomes that single range, `from` moves to
    // 05-21, past `to`, and the function returns before the end is cut a second time.
    if (to && *to < end) end = *to;
    spans.days.emplace_back(*from, end);
    from = end.addDays(1);
    if (to && *from > *to) return spans;
  }
  if (to && to->day() != to->daysInMonth()) {
    const QDate start(to->year(), to->month(), 1);  // `from` is a month's first day here, not after it
    spans.days.emplace_back(start, *to);
    to = start.addDays(-1);
    // From 05-01 to 05-20 ends here: `to` has moved back to 04-30, so no whole month remains.
    if (from && *from > *to) return spans;
  }
  spans.months = true;
  if (from) spans.firstMonth = from->toString(Qt::ISODate).left(7);
  if (to) spans.lastMonth = to->toString(Qt::ISODate).left(7);
  return spans;
}

// The moments' columns summed over rows, and, for the capability table, of those of records judged OK.
const QString kMomentColumns = QStringLiteral(
    "SUM(n), SUM(not_finite), SUM(sum_dev), SUM(sum_dev_rest), SUM(sum_sq), SUM(sum_sq_rest), SUM(below), "
    "SUM(above), MIN(CASE WHEN n > 0 THEN least END), MAX(CASE WHEN n > 0 THEN most END)");
// Must equal the number of columns in kMomentColumns: the columns that follow them in a row are
// found by this offset.
constexpr int kMomentColumnCount = 10;
// Capability() reads these five by position, in this order. ELSE 0 keeps the sums at 0 rather than
// NULL for a step with no OK record.
const QString kOkColumns = QStringLiteral(
    "SUM(CASE WHEN result = 0 THEN n ELSE 0 END), SUM(CASE WHEN result = 0 THEN sum_dev ELSE 0 END), "
    "SUM(CASE WHEN result = 0 THEN sum_dev_rest ELSE 0 END), SUM(CASE WHEN result = 0 THEN sum_sq ELSE 0 END), "
    "SUM(CASE WHEN result = 0 THEN sum_sq_rest ELSE 0 END)");
// Serves both as selected columns and as GROUP BY; StepKeyAt() reads the six in this order.
const QString kStepKeyColumns = QStringLiteral("model_slot, model_name, entry, quantity, low_bits, high_bits");

// `first` is the position of the first of kMomentColumns, whose order must match the reads here.
// NULL reads as 0, so sums over no rows come out as 0; `least` and `most` are also 0 when no row
// has n > 0, and mean something only if `values` is above 0.
StepMoments MomentsAt(const QSqlQuery& row, int first) {
  StepMoments moments;
  moments.values = row.value(first).toLongLong();
  moments.notFinite = row.value(first + 1).toLongLong();
  moments.sum = row.value(first + 2).toDouble();
  moments.sumRest = row.value(first + 3).toDouble();
  moments.sumSquares = row.value(first + 4).toDouble();
  moments.squaresRest = row.value(first + 5).toDouble();
  moments.below = row.value(first + 6).toLongLong();
  moments.above = row.value(first + 7).toLongLong();
  moments.least = row.value(first + 8).toDouble();
  moments.most = row.value(first + 9).toDouble();
  return moments;
}

// `condition` with `terms` (and their values) joined to it.
SqlCondition With(SqlCondition condition, const QStringList& terms, const QVariantList& values) {
  // Without terms nothing may be added, or the statement would end in a bare WHERE or AND.
  if (terms.isEmpty()) return condition;
  // A `where` that isn't empty must already begin with WHERE and have no OR outside brackets,
  // since AND binds tighter than OR.
  condition.where += (condition.where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) +
                     terms.join(QStringLiteral(" AND "));
  // Placeholders are positional: the new values go last because their terms do.
  condition.values += values;
  return condition;
}

// The rows of one step of the day summaries.
SqlCondition StepCondition(const ArchiveFilter& filter, NameLookup lookup, const StepKey& step) {
  // A null QString would be bound as NULL, and `model_name = NULL` matches no row, hence the
  // replacement. The limits are compared as integer bit patterns, so no rounding of floating-point
  // values can miss a row; they are widened to 64 bits to stay positive.
  return With(FilterCondition(filter, lookup),
              {QStringLiteral("model_slot = ?"), QStringLiteral("model_name = ?"), QStringLiteral("entry = ?"),
               QStringLiteral("quantity = ?"), QStringLiteral("low_bits = ?"), QStringLiteral("high_bits = ?")},
              {step.model.slot, step.model.name.isNull() ? QStringLiteral("") : step.model.name, step.entry,
               static_cast<int>(step.quantity), static_cast<qlonglong>(step.limits.lowBits),
               static_cast<qlonglong>(step.limits.highBits)});
}

// Reads the bits through 64 bits because a pattern such as 0xBF800000 doesn't fit a signed 32-bit
// integer.
StepKey StepKeyAt(const QSqlQuery& row, int first) {
  return {{row.value(first).toInt(), row.value(first + 1).toString()},
          row.value(first + 2).toInt(),
          row.value(first + 3).toInt() == 0 ? StepQuantity::Current : StepQuantity::Voltage,
          {static_cast<std::uint32_t>(row.value(first + 4).toLongLong()),
           static_cast<std::uint32_t>(row.value(first + 5).toLongLong())}};
}

// Adds `row` to the table's row of its step.
void MergeInto(std::map<StepKey, CapabilityRow>& rows, const CapabilityRow& row) {
  // The first row of a step is taken over whole; later ones, from another span or another part of
  // the filter, are added to it.
  const auto [at, inserted] = rows.emplace(row.key, row);
  if (inserted) return;
  CapabilityRow& sum = at->second;
  sum.all.Merge(row.all);
  sum.ok.Merge(row.ok);
  // ISO dates sort as text. An empty date sorts before every other, so it must be kept from
  // winning as the first one; as the last one it can't win.
  if (!row.firstDate.isEmpty() && (sum.firstDate.isEmpty() || row.firstDate < sum.firstDate))
    sum.firstDate = row.firstDate;
  if (row.lastDate > sum.lastDate) sum.lastDate = row.lastDate;
}

}  // namespace

// Must succeed before any summary is read. `stale` has three states: unset when the check itself
// failed, false when the summaries can be used, true when they must be rebuilt first.
bool Archive::StepSummariesReady() {
  QSqlDatabase db = database();
  QString reason;
  std::optional<bool> stale = StepSummariesStale(db, &reason);
  // A check that failed is repeated once, and only if the connection was broken and could be
  // reopened.
  if (!stale && ReopenIfBroken(&reason)) stale = StepSummariesStale(db, &reason);
  if (!stale) {
    lastError_ = Named(reason);
    return false;
  }
  if (!*stale) return true;
  if (readOnly_ || inSnapshot_) {
    lastError_ =
        Named(QStringLiteral("記録が削除されたあとの工程の統計を作り直す必要がありますが、この履歴には書き込めません"));
    return false;
  }
  // The rebuild is committed whole or not at all: a failure in any of the three calls leaves
  // through the return, where the destructor rolls back.
  SqlTransaction transaction(db, engine_, &reason);
  if (!transaction.begun() || !RebuildStaleStepSummaries(db, engine_, &reason) || !transaction.Commit(&reason)) {
    lastError_ = Named(reason);
    return false;
  }
  return true;
}

// `columns` holds %1 and %2 for the table's first and last date columns. Rows are appended
// unmerged: a group found in several spans or parts appears several times, and the caller must add
// those up. After false, `rows` may hold a partial result and must be dropped.
template <typename Row>
bool Archive::ReadStepSummaries(const ArchiveFilter& filter, const QString& columns, const QString& groupBy,
                                Row (*convert)(const QSqlQuery& row), std::vector<Row>& rows) {
  if (!StepSummariesReady()) return false;
  const std::optional<std::vector<ArchiveFilter>> parts = Parts(filter);
  if (!parts) return false;
  // Taken from the whole filter and used for each part, whose own dates are replaced below.
  const SummarySpans spans = SpansOf(filter);
  const auto read = [&](const QString& table, const QString& first, const QString& last,
                        const SqlCondition& condition) {
    // Collected apart from `rows`, so that clearing this query's rows to start over leaves those
    // of earlier queries alone.
    std::vector<Row> found;
    const bool ok = ForEachRow(
        QStringLiteral("SELECT %1 FROM %2%3 GROUP BY %4")
            .arg(QString(columns).arg(first, last), table, condition.where, groupBy),
        condition.values,
        [&found, convert](const QSqlQuery& row, QString*) {
          found.push_back(convert(row));
          return true;
        },
        [&found] { found.clear(); });
    rows.insert(rows.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    return ok;
  };
  for (const ArchiveFilter& part : *parts) {
    if (spans.months) {
      // Month rows are bounded by rec_month instead of by dates.
      ArchiveFilter undated = part;
      undated.from.reset();
      undated.to.reset();
      QStringList terms;
      QVariantList values;
      if (spans.firstMonth) {
        terms.append(QStringLiteral("rec_month >= ?"));
        values.append(*spans.firstMonth);
      }
      if (spans.lastMonth) {
        terms.append(QStringLiteral("rec_month <= ?"));
        values.append(*spans.lastMonth);
      }
      // Needed when only `to` is set: an empty month also satisfies `rec_month <= ?`.
      if (spans.realDatesOnly) terms.append(QStringLiteral("rec_month > ''"));
      if (!read(QStringLiteral("step_months"), QStringLiteral("first_date"), QStringLiteral("last_date"),
                With(FilterCondition(undated, nameLookup_), terms, values))) {
        return false;
      }
    }
    for (const auto& [from, to] : spans.days) {
      ArchiveFilter days = part;
      days.from = from;
      days.to = to;
      // A day row has one date, which serves as both first and last.
      if (!read(QStringLiteral("step_days"), QStringLiteral("rec_date"), QStringLiteral("rec_date"),
                FilterCondition(days, nameLookup_))) {
        return false;
      }
    }
  }
  return true;
}

std::optional<std::vector<CapabilityRow>> Archive::Capability(const ArchiveFilter& filter) {
  std::vector<CapabilityRow> found;
  // NULLIF turns an empty date into NULL, which MIN and MAX skip; a group without dates reads back
  // as an empty string.
  const QString columns = kStepKeyColumns + QStringLiteral(", MIN(NULLIF(%1, '')), MAX(NULLIF(%2, '')), ") +
                          kMomentColumns + QStringLiteral(", ") + kOkColumns;
  const auto convert = [](const QSqlQuery& row) {
    CapabilityRow taken;
    taken.key = StepKeyAt(row, 0);
    taken.firstDate = row.value(6).toString();
    taken.lastDate = row.value(7).toString();
    taken.all = MomentsAt(row, 8);
    // Columns 0 to 5 are the key, 6 and 7 the dates, 8 to 17 the moments, so the OK sums start at
    // 18.
    const int ok = 8 + kMomentColumnCount;
    taken.ok.values = row.value(ok).toLongLong();
    taken.ok.sum = row.value(ok + 1).toDouble();
    taken.ok.sumRest = row.value(ok + 2).toDouble();
    taken.ok.sumSquares = row.value(ok + 3).toDouble();
    taken.ok.squaresRest = row.value(ok + 4).toDouble();
    return taken;
  };
  // Row is named explicitly because a lambda converts to the function pointer only once the
  // parameter's type is known.
  if (!ReadStepSummaries<CapabilityRow>(filter, columns, kStepKeyColumns, convert, found)) return std::nullopt;
  std::map<StepKey, CapabilityRow> rows;
  for (const CapabilityRow& row : found) {
    if (QuantityJudged(row.key.limits)) MergeInto(rows, row);  // limits of 0 and 0 judge nothing
  }
  std::vector<CapabilityRow> table;
  table.reserve(rows.size());
  // The map's order makes the table sorted by StepKey.
  for (auto& [key, row] : rows) table.push_back(std::move(row));
  return table;
}

// The limits are part of the key, so a device whose limits for a step were changed gets one row
// per pair of limits, each with its own dates and count.
std::optional<std::vector<StepLimitsInUse>> Archive::LimitsApplied(const ArchiveFilter& filter) {
  std::vector<StepLimitsInUse> found;
  const QString columns = QStringLiteral("device, device_serial, ") + kStepKeyColumns +
                          QStringLiteral(", MIN(NULLIF(%1, '')), MAX(NULLIF(%2, '')), SUM(n + not_finite)");
  const auto convert = [](const QSqlQuery& row) {
    return StepLimitsInUse{{row.value(0).toString(), row.value(1).toString()},
                           StepKeyAt(row, 2),
                           row.value(8).toString(),
                           row.value(9).toString(),
                           row.value(10).toLongLong()};
  };
  if (!ReadStepSummaries<StepLimitsInUse>(filter, columns, QStringLiteral("device, device_serial, ") + kStepKeyColumns,
                                          convert, found)) {
    return std::nullopt;
  }
  // By device and step: the month rows and the day rows of the same ones meet.
  std::map<std::pair<std::pair<QString, QString>, StepKey>, StepLimitsInUse> byStep;
  for (const StepLimitsInUse& each : found) {
    const auto [at, inserted] =
        byStep.emplace(std::pair(std::pair(each.device.name, each.device.serial), each.key), each);
    if (inserted) continue;
    StepLimitsInUse& sum = at->second;
    sum.records += each.records;
    if (!each.firstDate.isEmpty() && (sum.firstDate.isEmpty() || each.firstDate < sum.firstDate))
      sum.firstDate = each.firstDate;
    if (each.lastDate > sum.lastDate) sum.lastDate = each.lastDate;
  }
  std::vector<StepLimitsInUse> limits;
  for (auto& [key, each] : byStep) limits.push_back(std::move(each));
  return limits;
}

// Reads the day rows alone, whatever the filter's dates, in one query. An aggregate without GROUP
// BY gives one row even if nothing matches, so an unknown step yields a histogram of zeros, not
// nullopt.
std::optional<StepHistogram> Archive::Histogram(const ArchiveFilter& filter, const StepKey& step) {
  if (!StepSummariesReady()) return std::nullopt;
  QStringList bins;
  for (int bin = 1; bin <= kStepBinsWithin; ++bin) bins.append(QStringLiteral("SUM(bin_%1)").arg(bin));
  const SqlCondition condition = StepCondition(filter, nameLookup_, step);
  StepHistogram histogram;
  const bool ok = ForEachRow(
      QStringLiteral("SELECT %1, %2 FROM step_days%3")
          .arg(kMomentColumns, bins.join(QStringLiteral(", ")), condition.where),
      condition.values,
      [&histogram](const QSqlQuery& row, QString*) {
        histogram.moments = MomentsAt(row, 0);
        // The two outer bins have no bin_ column of their own in this query; their counts come
        // with the moments.
        histogram.bins[kBinBelow] = histogram.moments.below;
        histogram.bins[kBinAbove] = histogram.moments.above;
        for (int bin = 1; bin <= kStepBinsWithin; ++bin)
          histogram.bins[static_cast<std::size_t>(bin)] = row.value(kMomentColumnCount + bin - 1).toLongLong();
        return true;
      },
      [&histogram] { histogram = StepHistogram{}; });
  if (!ok) return std::nullopt;
  return histogram;
}

// Days without a record of the step are absent rather than zero.
std::optional<std::vector<StepDay>> Archive::StepByDay(const ArchiveFilter& filter, const StepKey& step) {
  if (!StepSummariesReady()) return std::nullopt;
  const SqlCondition condition = With(StepCondition(filter, nameLookup_, step), {QStringLiteral("rec_date > ''")}, {});
  std::vector<StepDay> days;
  const bool ok = ForEachRow(
      QStringLiteral("SELECT rec_date, %1 FROM step_days%2 GROUP BY rec_date ORDER BY rec_date")
          .arg(kMomentColumns, condition.where),
      condition.values,
      [&days](const QSqlQuery& row, QString*) {
        days.push_back({row.value(0).toString(), MomentsAt(row, 1)});
        return true;
      },
      [&days] { days.clear(); });
  if (!ok) return std::nullopt;
  return days;
}

}  // namespace vordane
