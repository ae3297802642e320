#pragma once
// The measurement statistics worked out from the records themselves, the slow way: every value of a step
// collected, then taken twice over in long double (the mean first, then the squares about it). What the
// archive's step summaries must give for the same records.

#include <QString>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_query.h"
#include "archive/step_statistics.h"

namespace vordane::test {

struct ReferenceMoments {
  qint64 values = 0;
  qint64 notFinite = 0;
  long double mean = 0;
  long double sd = 0;  // sample standard deviation; 0 below two values
  double least = 0;
  double most = 0;
  qint64 below = 0;
  qint64 above = 0;
};

struct ReferenceRow {
  QString firstDate;  // of the records with a real date
  QString lastDate;
  ReferenceMoments all;
  ReferenceMoments ok;  // of the records whose result is 0
  std::array<qint64, kStepBins> bins{};
};

// By step: a step entry 1 .. StepEntries() - 1 whose method is not 2 or 4 (CHECK OK/NG, CHECK
// OK/NG(NGSTOP)), each quantity whose limits are not both 0, split by the limits' bits.
std::map<StepKey, ReferenceRow> ReferenceStatistics(const std::vector<ArchivedRecord>& records);
// The same per day of the records with a real date, for one step.
std::map<QString, ReferenceMoments> ReferenceDays(const std::vector<ArchivedRecord>& records, const StepKey& step);

// What differs between the archive's table and the reference, one line each; empty when they agree:
// the counts exactly, the mean, the standard deviation, Cp, Cpk and Cpk of the OK records within
// `relative` of the reference (relative to the spread for the mean).
std::string CapabilityDifferences(const std::vector<CapabilityRow>& table,
                                  const std::map<StepKey, ReferenceRow>& reference, double relative);
// The same for a day's moments.
std::string MomentDifferences(const StepMoments& moments, const StepLimits& limits, const ReferenceMoments& reference,
                              double relative);

std::string KeyText(const StepKey& key);

// CapabilityDifferences() of the archive's table for `filter` against the reference of the records that
// pass it; a failed query is a difference too.
std::string StatisticsAgainstRecords(Archive& archive, const ArchiveFilter& filter, double relative = 1e-9);

}  // namespace vordane::test
