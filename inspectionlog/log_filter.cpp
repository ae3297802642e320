/*
 * Leads from the viewer's selections to the rows and texts it shows. CollectLogDates() makes the
 * list that date selections index, FilterFromSelections() turns the two selections into a filter,
 * and FilterLog() applies it, giving indexes and not copies. The text functions each work on one
 * record. No state is kept between calls, so the dates passed in must be the ones the date combo
 * was filled from, in the same order.
 */
#include "inspectionlog/log_filter.h"

#include <algorithm>

#include "text/number_text.h"

namespace vordane {

LogDate DateOf(const LogRecord& record) { return {record.year, record.month, record.day}; }

void AddLogDate(std::vector<LogDate>& dates, const LogRecord& record) {
  const LogDate date = DateOf(record);
  if (std::find(dates.begin(), dates.end(), date) != dates.end()) return;
  if (dates.size() >= static_cast<std::size_t>(kMaxLogDates)) return;
  dates.push_back(date);
}

std::vector<LogDate> CollectLogDates(std::span<const LogRecord> records) {
  std::vector<LogDate> dates;
  for (const LogRecord& record : records) AddLogDate(dates, record);
  return dates;
}

// Month and day are padded with blanks, not zeros: year 44, month 3, day 5 gives "2024/ 3/ 5".
std::string LogDateText(const LogDate& date) { return FormatC("%4d/%2d/%2d", date.year + 1980, date.month, date.day); }

LogFilter FilterFromSelections(int modelSelection, int modelItemCount, int dateSelection, int dateItemCount,
                               std::span<const LogDate> dates) {
  LogFilter filter;
  // An empty combo gives selection -1 and count 0; as -1 equals 0 - 1, no model filter is set.
  if (modelSelection != modelItemCount - 1) filter.modelIndex = modelSelection;
  if (dateSelection != dateItemCount - 1) {
    // With two dates and three items, selection 1 takes dates[1] and selection 2 means all dates.
    // Selection -1 there passes nothing, rather than widening to every record.
    if (dateSelection >= 0 && static_cast<std::size_t>(dateSelection) < dates.size()) {
      filter.date = dates[static_cast<std::size_t>(dateSelection)];
    } else {
      filter.passesNothing = true;
    }
  }
  return filter;
}

bool PassesFilter(const LogRecord& record, const LogFilter& filter) {
  if (filter.passesNothing) return false;
  if (filter.modelIndex && *filter.modelIndex != record.modelIndex) return false;
  return !filter.date || *filter.date == DateOf(record);
}

// The rows are positions in `records`, so they hold only until that list is replaced or reordered.
std::vector<int> FilterLog(std::span<const LogRecord> records, const LogFilter& filter) {
  std::vector<int> rows;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (PassesFilter(records[i], filter)) rows.push_back(static_cast<int>(i));
  }
  return rows;
}

LogListLineParts SplitLogListLine(const LogRecord& record) {
  static constexpr const char* kResultTexts[] = {"OK", "NG", "--"};
  LogListLineParts parts{FormatC("%4d/%2d/%2d %2d:%2d:%2d ", record.year + 1980, record.month, record.day, record.hour,
                                 record.minute, record.second),
                         std::string(record.ModelNameText()),
                         FormatC("(%lld)", static_cast<long long>(record.modelIndex) + 1)};
  // The range check guards the index into the three texts; for another code the line ends after
  // the slot.
  if (record.result >= 0 && record.result <= 2) parts.slotAndResult += kResultTexts[record.result];
  return parts;
}

std::string LogListLine(const LogRecord& record) {
  const LogListLineParts parts = SplitLogListLine(record);
  return parts.when + parts.name + parts.slotAndResult;
}

namespace {

// A step as the editor's step list names it: "step 5" for entry 4.
std::string StepName(int entry) { return "step " + std::to_string(StepNumberOfEntry(entry)); }

bool EntryNg(const LogRecord& record, int entry) { return record.stepResult[static_cast<std::size_t>(entry)] != 0; }

}  // namespace

std::string LogNgStepsTip(const LogRecord& record) {
  std::string tip;
  for (int s = 1; s < record.StepEntries(); ++s) {
    if (!EntryNg(record, s)) continue;
    tip += tip.empty() ? "NG: " : ", ";
    tip += StepName(s);
  }
  return tip;
}

// Has an element for every entry, OK ones too, so that entry s is at index s - 1 here and in
// LogStepLines().
std::vector<std::string> LogStepTips(const LogRecord& record) {
  std::vector<std::string> tips;
  for (int s = 1; s < record.StepEntries(); ++s) tips.push_back(StepName(s) + (EntryNg(record, s) ? ": NG" : ": OK"));
  return tips;
}

// The measured voltage has one decimal and its limits two, whereas the CSV file writes all three
// with two.
std::vector<std::string> LogStepLines(const LogRecord& record) {
  std::vector<std::string> lines;
  for (int s = 1; s < record.StepEntries(); ++s) {
    const auto i = static_cast<std::size_t>(s);
    const auto value = [](float v, int decimals) { return FormatFixed(v, decimals, 5); };
    lines.push_back(FormatC("%2d: ", s) + value(record.current[i], 1) + "(" + value(record.currentLimit[i][0], 1) +
                    "-" + value(record.currentLimit[i][1], 1) + ") " + value(record.voltage[i], 1) + "(" +
                    value(record.voltageLimit[i][0], 2) + "-" + value(record.voltageLimit[i][1], 2) + ")");
  }
  return lines;
}

}  // namespace vordane
