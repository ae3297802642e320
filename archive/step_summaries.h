#pragma once
// The step summaries behind the measurement statistics (step_statistics.h): for each day, device,
// model, result, measuring step entry, quantity and set of limits (those of 0 and 0 too, which judge
// nothing and have no statistics, for the limits applied), the moments of the measured values and their
// bins (step_days); the same by month without the bins (step_months), from which the capability table
// of a long period reads a few rows per month instead of every day's.
//
// A store adds the steps of the records that were new to it in its own transaction, as the day
// summaries count them: the insert returns which records it inserted. The engine cannot read the values
// out of the stored bytes at a bearable cost (a trigger that decoded them in SQL took 36 s for 50,000
// records on SQLite), so records deleted by hand are left to a trigger that marks their day, device
// and model stale (step_stale); the next query of the statistics builds those summaries again from the
// records that are left, in a transaction of its own.

#include <QSqlDatabase>
#include <QString>
#include <array>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "archive/archive_query.h"
#include "archive/archive_url.h"
#include "archive/step_statistics.h"
#include "device/log_record.h"

namespace vordane {

// The tables of the step summaries and the trigger that marks them stale, in a new archive.
bool CreateStepSummaries(QSqlDatabase& db, ArchiveUrl::Engine engine, QString* error);

// The day, device and model a record is summarised under, as the archive stores its columns.
struct StepGroup {
  QString date;  // rec_date: YYYY-MM-DD, or empty for a record without a real date
  ArchivedDevice device;
  std::int32_t slot = 0;
  QString name;
  friend auto operator<=>(const StepGroup& a, const StepGroup& b) {
    return std::tie(a.date, a.device.name, a.device.serial, a.slot, a.name) <=>
           std::tie(b.date, b.device.name, b.device.serial, b.slot, b.name);
  }
  friend bool operator==(const StepGroup&, const StepGroup&) = default;
};

// The key of a row of the step summaries: of a day (step_days) or, with the group's date "YYYY-MM", of a
// month (step_months).
struct StepRowKey {
  StepGroup group;
  std::int32_t result = 0;
  int entry = 0;
  StepQuantity quantity = StepQuantity::Current;
  StepLimits limits;
  friend auto operator<=>(const StepRowKey&, const StepRowKey&) = default;
  friend bool operator==(const StepRowKey&, const StepRowKey&) = default;
};

// Gathers the steps of records in memory and adds them to the summaries in one go.
class StepSummaryGatherer {
 public:
  StepSummaryGatherer();
  ~StepSummaryGatherer();
  StepSummaryGatherer(const StepSummaryGatherer&) = delete;
  StepSummaryGatherer& operator=(const StepSummaryGatherer&) = delete;

  void Add(const StepGroup& group, const LogRecord& record);
  // The day rows gathered so far.
  std::size_t rows() const { return rows_; }
  // The day rows gathered so far, each with its sums.
  std::map<StepRowKey, StepMoments> DayRows() const;
  // Adds what was gathered to the day summaries and, with `months`, to the month summaries, then
  // forgets it. The rows go in key order, so that two stores on a server lock them in the same order.
  bool Write(QSqlDatabase& db, ArchiveUrl::Engine engine, bool months, QString* error);

 private:
  struct Rows;
  std::map<std::pair<StepGroup, std::int32_t>, std::unique_ptr<Rows>> groups_;  // by group and result
  Rows* last_ = nullptr;
  std::pair<StepGroup, std::int32_t> lastKey_;
  std::size_t rows_ = 0;
};

// Whether some summaries wait to be built again (records were deleted since); nullopt with `error`
// set when that cannot be read.
std::optional<bool> StepSummariesStale(QSqlDatabase& db, QString* error);
// Builds the stale summaries again from their records, inside the caller's transaction.
bool RebuildStaleStepSummaries(QSqlDatabase& db, ArchiveUrl::Engine engine, QString* error);
// Builds every step summary again from the records that pass their digest check, inside the caller's
// transaction; the day rows there are then in `rows`.
bool RebuildAllStepSummaries(QSqlDatabase& db, ArchiveUrl::Engine engine, qint64* rows, QString* error);

}  // namespace vordane
