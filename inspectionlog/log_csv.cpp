/*
 * Builds the comma-separated text of log records in memory. The header and the record lines are
 * made by separate loops that must both start at step entry 1 and give seven fields per entry, or
 * the columns shift. A caller can take the whole text from a row map, or call LogCsvHeader() once
 * and then AppendLogCsvLine() per record; both ways run the same helpers.
 */
#include "inspectionlog/log_csv.h"

#include <iterator>

#include "text/csv_text.h"
#include "text/number_text.h"

namespace vordane {
namespace {

// Nine fixed columns, then seven per entry: StepEntries() of 3 gives 9 + 14 = 23. Null leaves the
// nine.
void AppendHeader(std::string& out, const LogRecord* first) {
  out += "no,name,date,time,ok/ng code,state,count,sum,device,";
  for (int s = 1; first && s < first->StepEntries(); ++s) out += "step ok/ng code,current, L, H, voltage, L, H,";
  out += "\r\n";
}

void AppendStep(std::string& out, const LogRecord& record, std::size_t s) {
  const auto code = static_cast<unsigned>(record.stepResult[s]);
  // No values are written for this method: five empty fields after the text keep the step seven
  // columns wide.
  if (record.stepMethod[s] == kCheckOkNgMethod) {
    out += FormatC(record.stepResult[s] == 0 ? "%01X, OK selected,,,,,," : "%01X, NG selected,,,,,,", code);
    return;
  }
  out += FormatC("%01X,", code);
  const float values[] = {record.current[s], record.currentLimit[s][0], record.currentLimit[s][1],
                          record.voltage[s], record.voltageLimit[s][0], record.voltageLimit[s][1]};
  for (std::size_t v = 0; v < std::size(values); ++v) out += FormatFixed(values[v], v < 3 ? 1 : 2, 3) + ",";
}

void AppendRecord(std::string& out, const LogRecord& record) {
  out += FormatC("%lld,", LogCsvNo(record));
  AppendCsvField(out, record.ModelNameText());
  out += FormatC(",%4d/%2d/%2d,%2d:%2d:%2d,%02X,%s,%d,%d,%d,", record.year + 1980, record.month, record.day,
                 record.hour, record.minute, record.second, static_cast<unsigned>(record.result),
                 record.result == 0 ? "OK" : "NG", record.count, record.sum, record.device);
  for (int s = 1; s < record.StepEntries(); ++s) AppendStep(out, record, static_cast<std::size_t>(s));
  out += "\r\n";
}

}  // namespace

// Widened before the addition, so that a `no` at the top of a narrower type does not overflow.
long long LogCsvNo(const LogRecord& record) { return static_cast<long long>(record.no) + 1; }

std::string LogCsvHeader(const LogRecord* first) {
  std::string out;
  AppendHeader(out, first);
  return out;
}

void AppendLogCsvLine(std::string& out, const LogRecord& record) { AppendRecord(out, record); }

std::string LogCsvText(std::span<const LogRecord> records, std::span<const int> rows) {
  // Every row must be a valid index into `records`.
  std::string out = LogCsvHeader(rows.empty() ? nullptr : &records[static_cast<std::size_t>(rows.front())]);
  for (const int row : rows) AppendRecord(out, records[static_cast<std::size_t>(row)]);
  return out;
}

FileOutcome SaveLogCsv(const QString& path, std::span<const LogRecord> records, std::span<const int> rows) {
  const std::string text = LogCsvText(records, rows);
  return WriteWholeFile(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace vordane
