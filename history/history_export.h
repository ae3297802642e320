#pragma once
// The history window's exports of the records shown: the device log CSV (Shift_JIS, as the log viewer
// writes it) or a UTF-8 CSV with one column per field for spreadsheets. (A chart is saved through
// chart_picture.h.)

#include <QString>
#include <string>
#include <vector>

#include "archive/archive_export.h"
#include "archive/archive_query.h"

namespace vordane {

// The UTF-8 file's bytes: a byte order mark (spreadsheets take the file as UTF-8 by it), a header line,
// then one line per record with its 19 step entries; lines end with CR LF. Its numbers are those the
// window shows, and the device log CSV writes.
std::string SpreadsheetCsvText(const std::vector<ArchivedRecord>& records);

// A text cell as a spreadsheet takes it for text: one that starts with "=", "+", "-", "@", TAB or CR,
// which a spreadsheet would read as a formula, gets a leading "'". Names come from the device and
// the plant, and a formula in them would run on the computer of whoever opens the file.
std::string SpreadsheetText(std::string text);

// The two record files as ExportRecords() writes them a page at a time: the spreadsheet CSV above, and
// the device log CSV (Shift_JIS, as the log viewer writes it).
RecordFileFormat SpreadsheetCsvFormat();
RecordFileFormat DeviceLogCsvFormat();

}  // namespace vordane
