/*
 * Checks the values read from summary rows and adds them up without letting a 64-bit count
 * overflow. AddTally() and AddStepRow() work on a copy and hand it over only when every addition
 * fitted, so a refused row leaves the caller's figures untouched.
 */
#include "archive/summary_rows.h"

#include <QDate>
#include <limits>

#include "device/log_record.h"

namespace vordane {
namespace {

bool Add(qint64& sum, qint64 more) {
  qint64 total = 0;
  if (__builtin_add_overflow(sum, more, &total)) return false;
  sum = total;
  return true;
}

}  // namespace

std::optional<Tally> TallyOfSums(qint64 total, qint64 ok, qint64 ng) {
  // Written as a subtraction because ok + ng could overflow; total - ok cannot once ok is known to
  // lie in 0..total. A total of 10 with 7 OK and 4 NG is refused (4 > 3); with 2 NG it leaves 1
  // other.
  if (total < 0 || ok < 0 || ng < 0 || ok > total || ng > total - ok) return std::nullopt;
  return Tally{total, ok, ng, total - ok - ng};
}

bool AddTally(Tally& sum, const Tally& more) {
  Tally added = sum;
  if (!Add(added.total, more.total) || !Add(added.ok, more.ok) || !Add(added.ng, more.ng) ||
      !Add(added.other, more.other)) {
    return false;
  }
  sum = added;
  return true;
}

QString SummaryDay(const QString& date) {
  const QDate day = QDate::fromString(date, Qt::ISODate);
  // Formatting the date back must give the same text, so only the one spelling the archive keeps
  // passes.
  const bool real = date.size() == 10 && day.isValid() && day.year() >= 1981 && day.year() <= 9999 &&
                    day.toString(Qt::ISODate) == date;
  return real ? date : QStringLiteral("");
}

std::vector<DaySummary> DaysInOrder(const std::map<QString, Tally>& byDate) {
  std::vector<DaySummary> days;
  for (const auto& [date, tally] : byDate) {
    // The empty key sorts first in the map, so it is held back here and appended after the loop.
    if (!date.isEmpty()) days.push_back({date, tally});
  }
  if (const auto unknown = byDate.find(QString()); unknown != byDate.end()) days.push_back({kUnknownDay, unknown->second});
  return days;
}

std::vector<StepSummary> NoSteps() {
  std::vector<StepSummary> steps;
  for (int s = 1; s < kLogStepEntries; ++s) steps.push_back({s, 0, 0});
  return steps;
}

bool AddStepRow(std::vector<StepSummary>& steps, qint64 stepCount, qint64 bits, qint64 records) {
  if (records < 0) return false;
  std::vector<StepSummary> added = steps;
  const auto ngBits = static_cast<std::uint32_t>(bits);
  for (StepSummary& step : added) {
    // Entry 0 is not in the list, so a record of 3 entries counts for steps 1 and 2. With bits
    // 0b100 and 5 records, both gain 5 checked and step 2 alone gains 5 NG; bits of entries beyond
    // the count are ignored.
    if (stepCount <= step.step) continue;  // the record has no such entry
    if (!Add(step.checked, records)) return false;
    if ((ngBits & (1u << step.step)) != 0 && !Add(step.ng, records)) return false;
  }
  steps = std::move(added);
  return true;
}

std::optional<std::int32_t> SlotOfRow(const QVariant& value) {
  bool number = false;
  const qlonglong slot = value.toLongLong(&number);
  // Checked before narrowing, as 4294967296 would otherwise turn into slot 0.
  if (!number || slot < std::numeric_limits<std::int32_t>::min() || slot > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(slot);
}

QString RefusedRowText(const QString& what) {
  return QStringLiteral("%1は、記録から数えた値ではありえません").arg(what);
}

}  // namespace vordane
