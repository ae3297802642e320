#pragma once
// The log CSV file: a header sized by the first listed record, then one line per listed record with
// all its step entries. Lines end with CR LF; a field holding a comma, quote, CR or LF is quoted.

#include <QString>
#include <span>
#include <string>

#include "device/log_record.h"
#include "text/file_io.h"

namespace vordane {

// The record's number as the file's "no" column has it, and as the program shows it everywhere else:
// the device's `no` plus one.
long long LogCsvNo(const LogRecord& record);

// The file's bytes for the records that `rows` names (the viewer's row map), in row order.
std::string LogCsvText(std::span<const LogRecord> records, std::span<const int> rows);

// The file in parts, for one written while its records are read: the header sized by `first` (none:
// no record), and the line of each record.
std::string LogCsvHeader(const LogRecord* first);
void AppendLogCsvLine(std::string& out, const LogRecord& record);

// Writes the file (replacing it) with the program's file messages on failure.
FileOutcome SaveLogCsv(const QString& path, std::span<const LogRecord> records, std::span<const int> rows);

}  // namespace vordane
