/*
 * Recomputes step statistics from archived records and reports as text where the archive's own
 * tables disagree. Records pass through one shared walk that picks the step values and builds a
 * key for each; the values are pooled per key, or per day for a single step, and then turned into
 * moments. The comparing half takes those results beside the archive's figures and appends a note
 * for each mismatch, so an empty string means agreement. Nothing is kept between calls. The
 * outermost entry point queries an open archive for both sides with the same filter.
 */
#include "tests/archive/step_reference.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "archive/archive_columns.h"
#include "text/shift_jis.h"

namespace vordane::test {
namespace {

// Readings of one group, split as they arrive: a single NaN or infinity in the sum would spoil the
// mean and the deviation, so those are counted and not kept.
struct Values {
  std::vector<double> finite;
  qint64 notFinite = 0;
};

// The dates stay empty until a record with a real date and time turns up. The values of OK records
// are held twice, in both groups.
struct Collected {
  QString firstDate;
  QString lastDate;
  Values all;
  Values ok;
};

ReferenceMoments MomentsOf(const Values& values, const StepLimits& limits) {
  ReferenceMoments moments;
  moments.values = static_cast<qint64>(values.finite.size());
  moments.notFinite = values.notFinite;
  // Without finite values there is nothing to divide by and no least or most element to
  // dereference; the zeros stay, and the count of non-finite readings is already set.
  if (values.finite.empty()) return moments;
  long double sum = 0;
  for (const double x : values.finite) sum += x;
  moments.mean = sum / static_cast<long double>(values.finite.size());
  long double squares = 0;
  for (const double x : values.finite) squares += (x - moments.mean) * (x - moments.mean);
  // Divides by n - 1: 12, 14 and 16 have the mean 14 and squares adding up to 8, so the deviation
  // is the root of 8 / 2, which is 2.
  if (values.finite.size() > 1) moments.sd = std::sqrt(squares / static_cast<long double>(values.finite.size() - 1));
  moments.least = *std::min_element(values.finite.begin(), values.finite.end());
  moments.most = *std::max_element(values.finite.begin(), values.finite.end());
  for (const double x : values.finite) {
    // A value exactly on a limit counts as inside. Comparisons with a NaN limit are false, so such
    // a limit puts no value outside.
    moments.below += x < limits.low() ? 1 : 0;
    moments.above += x > limits.high() ? 1 : 0;
  }
  return moments;
}

// The entry indexes the array unchecked, so the caller has to keep it in range.
bool Measures(const LogRecord& record, int entry) {
  const std::int32_t method = record.stepMethod[static_cast<std::size_t>(entry)];
  return method != 2 && method != 4;
}

// Calls `take` with each step value of the record that the statistics take.
template <typename Take>
void ForEachValue(const ArchivedRecord& stored, Take take) {
  const LogRecord& record = stored.record;
  // The count comes from the stored record and may be out of range; the clamp keeps the indexing
  // below within the arrays. A count of 3 gives entries 1 and 2, a negative one gives none.
  const int entries = std::clamp(record.stepCount, 0, kLogStepEntries);
  for (int entry = 1; entry < entries; ++entry) {
    if (!Measures(record, entry)) continue;
    const auto s = static_cast<std::size_t>(entry);
    const std::array<float, 2> limits[] = {record.currentLimit[s], record.voltageLimit[s]};
    const float values[] = {record.current[s], record.voltage[s]};
    for (int q = 0; q < 2; ++q) {
      // Both limits at zero mean this quantity is left out for the entry; one zero limit is still
      // a limit.
      if (limits[q][0] == 0.0f && limits[q][1] == 0.0f) continue;
      const StepKey key{{record.modelIndex, FromShiftJis(record.ModelNameText())},
                        entry,
                        q == 0 ? StepQuantity::Current : StepQuantity::Voltage,
                        StepLimits::Of(limits[q][0], limits[q][1])};
      take(key, values[q]);
    }
  }
}

// The difference as a share of the reference `b`. The tiny floor avoids 0 / 0 when the reference
// is zero: an equal zero gives 0, while a plain difference gives a huge number and is reported.
std::optional<double> Relative(long double a, long double b) {
  const long double scale = std::max(std::abs(b), 1e-300L);
  return static_cast<double>(std::abs(a - b) / scale);
}

// A figure absent on both sides agrees; one absent on a single side is a difference whatever the
// tolerance.
void Compare(std::ostringstream& out, const std::string& what, const std::optional<double>& got,
             std::optional<long double> expected, double relative) {
  if (!got && !expected) return;
  if (!got || !expected) {
    out << what << ": " << (got ? std::to_string(*got) : "none") << " against "
        << (expected ? std::to_string(static_cast<double>(*expected)) : "none") << "; ";
    return;
  }
  if (*Relative(*got, *expected) > relative) {
    out.precision(17);
    out << what << ": " << *got << " against " << static_cast<double>(*expected) << "; ";
  }
}

// Cp and Cpk of the reference, none where the archive has none.
std::optional<long double> ReferenceCp(const ReferenceMoments& m, const StepLimits& limits) {
  // A single value or values all alike have no spread to divide by. With limits 10 .. 20, mean 14
  // and deviation 2, Cp is 10 / 12, about 0.83.
  if (m.values < 2 || !(m.sd > 0) || !limits.ordered()) return std::nullopt;
  return (static_cast<long double>(limits.high()) - limits.low()) / (6 * m.sd);
}
std::optional<long double> ReferenceCpk(const ReferenceMoments& m, const StepLimits& limits) {
  if (m.values < 2 || !(m.sd > 0) || !limits.ordered()) return std::nullopt;
  // The nearer limit decides: for the same numbers min(6, 4) / 6, about 0.67. A mean outside the
  // limits makes it negative.
  return std::min(limits.high() - m.mean, m.mean - limits.low()) / (3 * m.sd);
}

void CompareMoments(std::ostringstream& out, const StepMoments& got, const StepLimits& limits,
                    const ReferenceMoments& expected, double relative) {
  const StepFigures figures = FiguresOf(got, limits);
  if (got.values != expected.values) out << "values " << got.values << " against " << expected.values << "; ";
  if (got.notFinite != expected.notFinite)
    out << "not finite " << got.notFinite << " against " << expected.notFinite << "; ";
  if (got.below != expected.below || got.above != expected.above) {
    out << "outside " << got.below << "/" << got.above << " against " << expected.below << "/" << expected.above
        << "; ";
  }
  // Least and most are stored readings, not results of rounding, so they must match exactly;
  // without finite values they mean nothing and are not compared.
  if (expected.values > 0 && (got.least != expected.least || got.most != expected.most)) {
    out << "range " << got.least << ".." << got.most << " against " << expected.least << ".." << expected.most << "; ";
  }
  Compare(out, "mean", figures.mean, expected.values > 0 ? std::optional(expected.mean) : std::nullopt, relative);
  Compare(out, "sd", figures.sd, expected.values > 1 ? std::optional(expected.sd) : std::nullopt, relative);
  Compare(out, "cp", figures.cp, ReferenceCp(expected, limits), relative);
  Compare(out, "cpk", figures.cpk, ReferenceCpk(expected, limits), relative);
}

}  // namespace

// Reads like "0:LED-A entry 1 current 10..20".
std::string KeyText(const StepKey& key) {
  std::ostringstream out;
  out << key.model.slot << ":" << key.model.name.toStdString() << " entry " << key.entry
      << (key.quantity == StepQuantity::Current ? " current " : " voltage ") << key.limits.low() << ".."
      << key.limits.high();
  return out.str();
}

std::map<StepKey, ReferenceRow> ReferenceStatistics(const std::vector<ArchivedRecord>& records) {
  std::map<StepKey, Collected> collected;
  for (const ArchivedRecord& stored : records) {
    const bool real = HasRealDateAndTime(stored.record);
    const QString date = ArchiveDateText(stored.record);
    ForEachValue(stored, [&](const StepKey& key, float value) {
      // Creates the step at its first reading, even a non-finite one, so a step with nothing but
      // NaN readings still gets a row.
      Collected& step = collected[key];
      // An empty string sorts before any date, so the first date needs the empty check and the
      // last date does not.
      if (real && (step.firstDate.isEmpty() || date < step.firstDate)) step.firstDate = date;
      if (real && date > step.lastDate) step.lastDate = date;
      // A record whose result is not 0 yields a null second pointer and feeds the overall group
      // alone.
      for (Values* values : {&step.all, stored.record.result == 0 ? &step.ok : nullptr}) {
        if (!values) continue;
        if (std::isfinite(value)) {
          values->finite.push_back(value);
        } else {
          ++values->notFinite;
        }
      }
    });
  }
  std::map<StepKey, ReferenceRow> rows;
  for (const auto& [key, step] : collected) {
    ReferenceRow& row = rows[key];
    row.firstDate = step.firstDate;
    row.lastDate = step.lastDate;
    row.all = MomentsOf(step.all, key.limits);
    row.ok = MomentsOf(step.ok, key.limits);
    for (const double x : step.all.finite) {
      const double low = key.limits.low();
      const double high = key.limits.high();
      if (x < low) {
        ++row.bins[kBinBelow];
      } else if (x > high) {
        ++row.bins[kBinAbove];
      } else if (key.limits.ordered()) {
        // Twenty equal bins between the limits, after the one offset by 1: for 10 .. 20, the value
        // 12 gives 0.2 * 20 = 4 and lands in bin 5. A value on the upper limit would give 20, so
        // it is held to 19, the last inside bin.
        ++row.bins[1 + std::min(static_cast<std::size_t>((x - low) / (high - low) * 20), std::size_t{19})];
      }
    }
  }
  return rows;
}

std::map<QString, ReferenceMoments> ReferenceDays(const std::vector<ArchivedRecord>& records, const StepKey& step) {
  std::map<QString, Values> days;
  for (const ArchivedRecord& stored : records) {
    if (!HasRealDateAndTime(stored.record)) continue;
    ForEachValue(stored, [&](const StepKey& key, float value) {
      // Equality covers the limits too, so readings taken under other limits of the same entry
      // stay out.
      if (!(key == step)) return;
      Values& day = days[ArchiveDateText(stored.record)];
      if (std::isfinite(value)) {
        day.finite.push_back(value);
      } else {
        ++day.notFinite;
      }
    });
  }
  std::map<QString, ReferenceMoments> moments;
  for (const auto& [date, values] : days) moments[date] = MomentsOf(values, step.limits);
  return moments;
}

std::string CapabilityDifferences(const std::vector<CapabilityRow>& table,
                                  const std::map<StepKey, ReferenceRow>& reference, double relative) {
  std::ostringstream out;
  if (table.size() != reference.size()) out << table.size() << " rows against " << reference.size() << "\n";
  // Walks the table's rows; with distinct keys, a step known to the reference alone shows in the
  // row counts above.
  for (const CapabilityRow& row : table) {
    const auto expected = reference.find(row.key);
    if (expected == reference.end()) {
      out << KeyText(row.key) << ": not in the records\n";
      continue;
    }
    // Gathered apart so that the key is written just for rows that differ.
    std::ostringstream line;
    CompareMoments(line, row.all, row.key.limits, expected->second.all, relative);
    if (row.ok.values != expected->second.ok.values)
      line << "OK values " << row.ok.values << " against " << expected->second.ok.values << "; ";
    Compare(line, "cpk of OK", FiguresOf(row.ok, row.key.limits).cpk, ReferenceCpk(expected->second.ok, row.key.limits),
            relative);
    if (row.firstDate != expected->second.firstDate || row.lastDate != expected->second.lastDate) {
      line << "period " << row.firstDate.toStdString() << ".." << row.lastDate.toStdString() << " against "
           << expected->second.firstDate.toStdString() << ".." << expected->second.lastDate.toStdString() << "; ";
    }
    if (!line.str().empty()) out << KeyText(row.key) << ": " << line.str() << "\n";
  }
  return out.str();
}

// `limits` must be those the reference was counted with, since the outside counts and Cpk depend
// on them.
std::string MomentDifferences(const StepMoments& moments, const StepLimits& limits, const ReferenceMoments& reference,
                              double relative) {
  std::ostringstream out;
  CompareMoments(out, moments, limits, reference, relative);
  return out.str();
}

std::string StatisticsAgainstRecords(Archive& archive, const ArchiveFilter& filter, double relative) {
  const auto records = archive.Records(filter, {RecordColumn::Taken}, 0);
  // The table is not asked for once the records fail, so the error reported below is that of the
  // failed query. The archive must not change between the two queries.
  const auto table = records ? archive.Capability(filter) : std::nullopt;
  if (!table) return "query failed: " + archive.lastError().toStdString();
  return CapabilityDifferences(*table, ReferenceStatistics(*records), relative);
}

}  // namespace vordane::test
