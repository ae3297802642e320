// The log record decoder and everything the viewer makes of a record, on arbitrary bytes: the bytes
// come back whole from the record, the entries read stay within the 20, the name within its 16 bytes,
// the lines, their tips (one for each step line) and the CSV are built without fault.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "device/log_record.h"
#include "inspectionlog/log_csv.h"
#include "inspectionlog/log_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vordane::LogRecordBytes bytes{};
  std::copy_n(data, std::min(size, bytes.size()), bytes.begin());
  const vordane::LogRecord record = vordane::DecodeLogRecord(bytes);
  if (vordane::EncodeLogRecord(record) != bytes) std::abort();
  if (record.StepEntries() < 0 || record.StepEntries() > vordane::kLogStepEntries) std::abort();
  if (record.ModelNameText().size() > 16) std::abort();
  (void)vordane::LogListLine(record);
  if (vordane::LogStepTips(record).size() != vordane::LogStepLines(record).size()) std::abort();
  (void)vordane::LogNgStepsTip(record);
  const std::vector<vordane::LogRecord> records = {record};
  const std::vector<int> rows = {0};
  (void)vordane::LogCsvText(records, rows);
  return 0;
}
