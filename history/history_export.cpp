/*
 * Builds the bytes of the two record files. A format pairs a function for the header with one that
 * appends a page of records, so a long export needs only one page in memory at a time.
 * SpreadsheetCsvText() runs the spreadsheet pair over one vector and so gives the same text in one
 * piece.
 */
#include "history/history_export.h"

#include <algorithm>
#include <string_view>

#include "history/history_record_model.h"
#include "history/history_steps.h"
#include "archive/archive_columns.h"
#include "inspectionlog/log_csv.h"
#include "text/csv_text.h"
#include "text/shift_jis.h"

namespace vordane {
namespace {

// QString::number() ignores the locale, so the decimal sign is a point and can't be taken for the
// comma between fields.
std::string Fixed(float value, int decimals) {
  return QString::number(static_cast<double>(value), 'f', decimals).toStdString();
}

void AppendLine(std::string& out, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    AppendCsvField(out, fields[i]);
  }
  out += "\r\n";
}

}  // namespace

// Only the first character decides: "=A1" becomes "'=A1", while "A=1" and an empty text stay as
// they are. A negative number such as "-1.5" would be changed too, which is why numbers must not
// pass through here.
std::string SpreadsheetText(std::string text) {
  const bool formula = !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
  if (formula) text.insert(0, 1, '\'');
  return text;
}

namespace {

// The record is not used, as the columns are the same for every export; the parameter is there to
// fit RecordFileFormat.
std::string SpreadsheetHeader(const ArchivedRecord*) {
  std::string out = "\xEF\xBB\xBF";
  std::vector<std::string> header = {"装置", "日付", "時刻",  "no",  "機種番号",
                                     "機種", "結果", "count", "sum", "工程数"};
  // Eight columns for each entry from 1 on, after the ten of the record. Their order must match
  // AppendSpreadsheetLines(), which fills them by position. Entry 1 is step 2, so its first column
  // is "2:方法".
  for (int entry = 1; entry < kLogStepEntries; ++entry) {
    const std::string n = std::to_string(StepNumberOfEntry(entry));
    for (const char* field : {"方法", "電流", "電流下限", "電流上限", "電圧", "電圧下限", "電圧上限", "判定"}) {
      header.push_back(n + ":" + field);
    }
  }
  AppendLine(out, header);
  return out;
}

void AppendSpreadsheetLines(std::string& out, const std::vector<ArchivedRecord>& records) {
  // Numbers go out as numbers; every text (names, the date, labels) through SpreadsheetText().
  const auto text = [](const QString& value) { return SpreadsheetText(value.toStdString()); };
  for (const ArchivedRecord& stored : records) {
    const LogRecord& r = stored.record;
    // In the order of the header's first ten names. The model index is widened before 1 is added,
    // so the greatest one can't overflow. The step count leaves out entry 0: 5 entries give 4, and
    // a record with none gives 0, not -1.
    std::vector<std::string> fields = {text(DeviceLabel(stored.device)),
                                       text(ArchiveDateText(r)),
                                       text(ArchiveTimeText(r)),
                                       std::to_string(LogCsvNo(r)),
                                       std::to_string(static_cast<long long>(r.modelIndex) + 1),
                                       text(FromShiftJis(r.ModelNameText())),
                                       text(ResultText(ResultClassOf(r.result))),
                                       std::to_string(r.count),
                                       std::to_string(r.sum),
                                       std::to_string(std::max(r.StepEntries() - 1, 0))};
    for (std::size_t s = 1; s < static_cast<std::size_t>(kLogStepEntries); ++s) {
      if (static_cast<int>(s) >= r.StepEntries()) {
        // A step the record did not reach still takes its eight cells, empty, so that every line
        // has as many fields as the header.
        fields.insert(fields.end(), 8, std::string());
        continue;
      }
      fields.push_back(text(StepMethodText(r.stepMethod[s])));
      fields.push_back(Fixed(r.current[s], 1));
      fields.push_back(Fixed(r.currentLimit[s][0], 1));
      fields.push_back(Fixed(r.currentLimit[s][1], 1));
      fields.push_back(Fixed(r.voltage[s], 2));
      fields.push_back(Fixed(r.voltageLimit[s][0], 2));
      fields.push_back(Fixed(r.voltageLimit[s][1], 2));
      fields.push_back(r.stepResult[s] == 0 ? "OK" : "NG");
    }
    AppendLine(out, fields);
  }
}

}  // namespace

std::string SpreadsheetCsvText(const std::vector<ArchivedRecord>& records) {
  std::string out = SpreadsheetHeader(records.empty() ? nullptr : &records.front());
  AppendSpreadsheetLines(out, records);
  return out;
}

RecordFileFormat SpreadsheetCsvFormat() { return {SpreadsheetHeader, AppendSpreadsheetLines}; }

// The header function gets a null pointer when there is no first record and passes it on to
// LogCsvHeader(). The lines are appended as they are, without SpreadsheetText().
RecordFileFormat DeviceLogCsvFormat() {
  return {[](const ArchivedRecord* first) { return LogCsvHeader(first ? &first->record : nullptr); },
          [](std::string& out, const std::vector<ArchivedRecord>& page) {
            for (const ArchivedRecord& stored : page) AppendLogCsvLine(out, stored.record);
          }};
}

}  // namespace vordane
