/*
 * Compares two sets of step summary rows and words each difference as a Japanese line. Rows come
 * from a query made by StepRowsStatement(), read one at a time by StepRowOf(), or from
 * MonthsOfDays(), which adds day rows up to months. StepRowsApart() and StepRowChanges() then walk
 * two such maps side by side through EachApart(), which relies on both being sorted by key. Counts
 * must agree exactly, sums only within a tolerance.
 */
#include "archive/step_summary_check.h"

#include <QStringList>
#include <QVariant>
#include <bit>
#include <cmath>

#include "archive/archive_query.h"
#include "text/number_text.h"

namespace vordane {
namespace {

QString LimitText(std::uint32_t bits) { return QString::fromStdString(ShortestFloatText(std::bit_cast<float>(bits))); }

// "工程の集計（日付、装置、機種、結果、工程、量、下限と上限）"
QString StepRowName(const StepRowKey& key, bool months) {
  const QString date = key.group.date.isEmpty() ? kUnknownDay : key.group.date;
  // The slot is held from 0 and shown from 1.
  return QStringLiteral("工程の集計（%1 %2、装置 %3、機種 %4: %5、結果 %6、工程 %7 の%8、下限 %9、上限 %10）")
      .arg(months ? QStringLiteral("月") : QStringLiteral("日"), date, DeviceText(key.group.device),
           QString::number(key.group.slot + 1), key.group.name, QString::number(key.result),
           QString::number(StepNumberOfEntry(key.entry)),
           key.quantity == StepQuantity::Current ? QStringLiteral("電流") : QStringLiteral("電圧"),
           LimitText(key.limits.lowBits))
      .arg(LimitText(key.limits.highBits));
}

// Sums added in another order differ in their last bits: they are the same within a part in 10⁹ of the
// largest size the values can give them.
bool CloseSums(const StepMoments& a, const StepMoments& b) {
  // Each sum is held in two parts. They are added before comparing because StepRowOf() reads a
  // total the database has already added, while gathered rows may still carry a rest.
  const double squaresA = a.sumSquares + a.squaresRest;
  const double squaresB = b.sumSquares + b.squaresRest;
  const double squares = std::max(std::abs(squaresA), std::abs(squaresB));
  // By the Cauchy-Schwarz inequality no sum of n values exceeds sqrt(n * sum of squares), so this
  // is the scale for its rounding. The sum itself would not do, since values of both signs can
  // cancel to almost 0. Four values with squares of 100 in all give a size of 20, so their sums
  // may lie 2e-8 apart.
  const double size = std::sqrt(squares * static_cast<double>(std::max(a.values, b.values)));
  // With "<=" two rows of nothing but zeros still count as close, where both tolerances are 0.
  return std::abs(squaresA - squaresB) <= 1e-9 * squares && std::abs((a.sum + a.sumRest) - (b.sum + b.sumRest)) <= 1e-9 * size;
}

// What `counted` and `kept` hold otherwise, "記録 N 件、集計 M 件" of the values or the first count that
// differs; empty when they are the same.
QString Apart(const StepMoments& counted, const StepMoments& kept) {
  const struct {
    const char* what;
    qint64 counted;
    qint64 kept;
  } counts[] = {{"", counted.values, kept.values},
                {"数値でない値 ", counted.notFinite, kept.notFinite},
                {"下限未満 ", counted.below, kept.below},
                {"上限超え ", counted.above, kept.above}};
  for (const auto& count : counts) {
    if (count.counted != count.kept) {
      return QStringLiteral("%1記録 %2 件、集計 %3 件").arg(QString::fromUtf8(count.what)).arg(count.counted).arg(count.kept);
    }
  }
  // Reached only with all four counts equal, so either side's number of values can be shown.
  if (!CloseSums(counted, kept)) return QStringLiteral("件数は %1 件で同じですが、値の合計が違います").arg(counted.values);
  return {};
}

bool LeftOut(const StepGroup& group, bool months, const std::set<StepGroup>& leftOut) {
  if (!months) return leftOut.contains(group);
  // The groups left out carry whole dates, so a month row is skipped as soon as one of its days is
  // left out for the same device and model: "2026-03-14" takes out "2026-03", whose sums include
  // that day.
  for (const StepGroup& each : leftOut) {
    if (each.date.left(7) == group.date && each.device == group.device && each.slot == group.slot &&
        each.name == group.name) {
      return true;
    }
  }
  return false;
}

// Calls `apart` for each key of either whose rows differ (a missing row as one of nothing).
template <typename Apart>
void EachApart(const StepRows& a, const StepRows& b, const Apart& apart) {
  const StepMoments none;
  auto x = a.begin();
  auto y = b.begin();
  while (x != a.end() || y != b.end()) {
    // The smaller key cannot occur further on in the other map, so it is missing there. Keys 1, 3
    // against 2, 3 give 1 alone, 2 alone, then 3 as a pair.
    if (y == b.end() || (x != a.end() && x->first < y->first)) {
      apart(x->first, x->second, none, true, false);
      ++x;
    } else if (x == a.end() || y->first < x->first) {
      apart(y->first, none, y->second, false, true);
      ++y;
    } else {
      apart(x->first, x->second, y->second, true, true);
      ++x;
      ++y;
    }
  }
}

}  // namespace

QString StepRowsStatement(bool months) {
  // StepRowOf() reads these columns by position, so a change of their order or number has to be
  // made in both.
  return QStringLiteral(
             "SELECT %1, device, device_serial, model_slot, model_name, result, entry, quantity, low_bits, high_bits, "
             "n, not_finite, below, above, sum_dev + sum_dev_rest, sum_sq + sum_sq_rest FROM %2")
      .arg(months ? QStringLiteral("rec_month") : QStringLiteral("rec_date"),
           months ? QStringLiteral("step_months") : QStringLiteral("step_days"));
}

std::pair<StepRowKey, StepMoments> StepRowOf(const QSqlQuery& row) {
  StepRowKey key;
  key.group = {row.value(0).toString(), ArchivedDevice(row.value(1).toString(), row.value(2).toString()),
               row.value(3).toInt(), row.value(4).toString()};
  key.result = row.value(5).toInt();
  key.entry = row.value(6).toInt();
  key.quantity = static_cast<StepQuantity>(row.value(7).toInt());
  // Read as 64 bits because the bit pattern of a negative float lies above the signed 32-bit
  // range: -1.0f is 0xBF800000, or 3212836864.
  key.limits = {static_cast<std::uint32_t>(row.value(8).toLongLong()),
                static_cast<std::uint32_t>(row.value(9).toLongLong())};
  StepMoments moments;
  moments.values = row.value(10).toLongLong();
  moments.notFinite = row.value(11).toLongLong();
  moments.below = row.value(12).toLongLong();
  moments.above = row.value(13).toLongLong();
  moments.sum = row.value(14).toDouble();
  moments.sumSquares = row.value(15).toDouble();
  return {key, moments};
}

StepRows MonthsOfDays(const StepRows& days) {
  StepRows months;
  for (const auto& [key, moments] : days) {
    StepRowKey month = key;
    // "2026-03-14" becomes "2026-03"; the empty date stays empty, so records without a real date
    // keep a row of their own among the months.
    month.group.date = key.group.date.left(7);
    months[month].Merge(moments);
  }
  return months;
}

std::vector<QString> StepRowsApart(const StepRows& counted, const StepRows& kept, bool months,
                                   const std::set<StepGroup>& leftOut) {
  std::vector<QString> lines;
  EachApart(counted, kept, [&](const StepRowKey& key, const StepMoments& made, const StepMoments& held, bool, bool) {
    const QString apart = Apart(made, held);
    // A row missing on one side is compared as zeros, so a row that holds only zeros is not
    // reported. The search through the groups left out runs only for rows that differ.
    if (apart.isEmpty() || LeftOut(key.group, months, leftOut)) return;
    lines.push_back(QStringLiteral("%1が記録と合いません（%2）").arg(StepRowName(key, months), apart));
  });
  return lines;
}

std::vector<QString> StepRowChanges(const StepRows& before, const StepRows& after, bool months) {
  std::vector<QString> lines;
  // Whether a row existed is asked before its counts, so a row of zeros that came or went is still
  // named, unlike in StepRowsApart().
  EachApart(before, after, [&](const StepRowKey& key, const StepMoments& was, const StepMoments& is, bool had, bool has) {
    const QString name = StepRowName(key, months);
    if (!had) {
      lines.push_back(QStringLiteral("%1: 加えました（記録 %2 件）").arg(name).arg(is.values));
    } else if (!has) {
      lines.push_back(QStringLiteral("%1: 除きました（記録はなく、集計は %2 件でした）").arg(name).arg(was.values));
    } else if (was.values != is.values) {
      // The number of values is the same from here on, so what is left to find is another count or
      // the sums.
      lines.push_back(QStringLiteral("%1: %2 件を %3 件にしました").arg(name).arg(was.values).arg(is.values));
    } else if (const QString apart = Apart(is, was); !apart.isEmpty()) {
      lines.push_back(QStringLiteral("%1: 記録に合わせました（%2）").arg(name, apart));
    }
  });
  return lines;
}

}  // namespace vordane
