// The day summaries as a reader meets their rows, on arbitrary bytes: rows of a date text and three
// sums of any width (another program may have written them), and of a step count, NG bits and records.
// A row no records give is refused; what is kept counts every record once, on one real day or under
// the unknown day, last; the day chart's groups hold every record of the days, the unknown ones in one
// group after the others.
#include <QDate>
#include <QString>
#include <QtEndian>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "archive/summary_rows.h"
#include "history/day_groups.h"

namespace {

// Rows of 2 bytes of date text length, the text, then 3 x 8 bytes of sums, from `data`.
struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool Take(std::size_t count) { return at + count <= size; }
  qint64 Number() {
    const qint64 value = qFromLittleEndian<qint64>(data + at);
    at += 8;
    // Counts near the real ones, and now and then any at all.
    return (value & 0x100) != 0 ? value : (value >> 9) % 1000;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  std::map<QString, vordane::Tally> byDate;
  std::vector<vordane::StepSummary> steps = vordane::NoSteps();
  qint64 kept = 0;
  bool overflow = false;
  while (in.Take(2)) {
    const std::size_t length = data[in.at] % 16;
    const bool stepRow = (data[in.at + 1] & 1) != 0;
    in.at += 2;
    if (stepRow) {
      if (!in.Take(24)) break;
      const qint64 stepCount = in.Number();
      const qint64 bits = in.Number();
      const qint64 records = in.Number();
      const std::vector<vordane::StepSummary> before = steps;
      if (!vordane::AddStepRow(steps, stepCount, bits, records)) {
        if (steps.size() != before.size() || steps[0].checked != before[0].checked) std::abort();
        continue;
      }
      for (const vordane::StepSummary& step : steps) {
        if (step.checked < 0 || step.ng < 0 || step.ng > step.checked) std::abort();
      }
      continue;
    }
    if (!in.Take(length + 24)) break;
    const QString date = QString::fromLatin1(reinterpret_cast<const char*>(data + in.at), static_cast<qsizetype>(length));
    in.at += length;
    const qint64 total = in.Number();
    const qint64 ok = in.Number();
    const qint64 ng = in.Number();
    const std::optional<vordane::Tally> tally = vordane::TallyOfSums(total, ok, ng);
    if (!tally) continue;
    if (tally->total != tally->ok + tally->ng + tally->other || tally->other < 0) std::abort();
    // As the archive reads them: each day's sums and all days' together within 64 bits, or refused.
    if (!vordane::AddTally(byDate[vordane::SummaryDay(date)], *tally) ||
        __builtin_add_overflow(kept, tally->total, &kept)) {
      overflow = true;
      break;
    }
  }
  if (overflow) return 0;  // refused
  const std::vector<vordane::DaySummary> days = vordane::DaysInOrder(byDate);
  qint64 counted = 0;
  for (std::size_t i = 0; i < days.size(); ++i) {
    const bool unknown = days[i].date == vordane::kUnknownDay;
    if (unknown ? i + 1 != days.size() : !QDate::fromString(days[i].date, Qt::ISODate).isValid()) std::abort();
    if (i > 0 && !unknown && days[i - 1].date >= days[i].date) std::abort();
    counted += days[i].tally.total;
  }
  if (counted != kept) std::abort();
  const std::vector<vordane::DayGroup> groups = vordane::GroupDays(days, vordane::GroupingFor(days));
  qint64 grouped = 0;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].label == vordane::kUnknownDay && i + 1 != groups.size()) std::abort();
    grouped += groups[i].tally.total;
  }
  if (grouped != counted) std::abort();
  return 0;
}
