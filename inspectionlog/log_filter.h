#pragma once
// What the log viewer shows of the held records: the date list, the model and date filters, the record
// list's lines and a record's step lines. Pure functions over the records, so the viewer only wires
// them to its controls.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/log_record.h"

namespace vordane {

// The date filter offers at most this many dates; records of later dates show only under "全日程".
inline constexpr int kMaxLogDates = 356;

struct LogDate {
  std::int16_t year = 0;  // minus 1980, as in the record
  std::int16_t month = 0;
  std::int16_t day = 0;
  friend bool operator==(const LogDate&, const LogDate&) = default;
};

LogDate DateOf(const LogRecord& record);
// Appends the record's date unless the list has it already or is full.
void AddLogDate(std::vector<LogDate>& dates, const LogRecord& record);
// The distinct dates in order of first appearance, at most kMaxLogDates.
std::vector<LogDate> CollectLogDates(std::span<const LogRecord> records);
// The date filter's item: "%4d/%2d/%2d".
std::string LogDateText(const LogDate& date);

struct LogFilter {
  std::optional<std::int32_t> modelIndex;  // nullopt: all models
  std::optional<LogDate> date;             // nullopt: all dates
  bool passesNothing = false;              // a date selection that names no date
};

// The filters as the viewer's two combo boxes give them: the last model item is "全機種", the last
// date item "全日程" (or selection -1 with an empty date combo); any other model item is that slot.
LogFilter FilterFromSelections(int modelSelection, int modelItemCount, int dateSelection, int dateItemCount,
                               std::span<const LogDate> dates);

bool PassesFilter(const LogRecord& record, const LogFilter& filter);
// The row map: the indexes of the records that pass, in order.
std::vector<int> FilterLog(std::span<const LogRecord> records, const LogFilter& filter);

// "%4d/%2d/%2d %2d:%2d:%2d %s(%d)" then "OK", "NG", "--" or nothing for the result. Shift_JIS bytes.
std::string LogListLine(const LogRecord& record);
// The same line in its three parts, so that a narrow list can cut the name and keep the rest: the
// date and time with the blank after them, the model's name, and "(slot)" with the result.
struct LogListLineParts {
  std::string when;
  std::string name;
  std::string slotAndResult;
};
LogListLineParts SplitLogListLine(const LogRecord& record);
// One "%2d: %5.1f(%5.1f-%5.1f) %5.1f(%5.2f-%5.2f)" line per step entry 1..StepEntries()-1.
std::vector<std::string> LogStepLines(const LogRecord& record);

// The lines number a step by its entry; their tips name it as the editor's step list does, so that the
// step an engineer opens in the editor is the one the record speaks of.

// The tip of the record's line: its steps whose OK/NG code is not 0, "NG: step 2, step 5" for entries
// 1 and 4; empty when there is none.
std::string LogNgStepsTip(const LogRecord& record);
// The tip of each of LogStepLines(record), in the same order: "step 5: OK" or "step 5: NG" for entry 4.
std::vector<std::string> LogStepTips(const LogRecord& record);

}  // namespace vordane
