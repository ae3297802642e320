#pragma once
// Writing the records that pass a filter into a file while they are read, a page at a time, so that an
// export of any size holds one page in memory; with progress and a way to stop. A file is written whole
// or not at all: a failed or stopped export leaves what was at its path as it was.

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "archive/archive.h"

namespace vordane {

// What the file holds: the bytes before the first record, made from that record (null when no record
// passes), and the lines of one page of records.
struct RecordFileFormat {
  std::function<std::string(const ArchivedRecord* first)> header;
  std::function<void(std::string& out, const std::vector<ArchivedRecord>& page)> lines;
};

// Told the records written so far and the number to write; false to stop the export.
using ExportProgress = std::function<bool(qint64 done, qint64 total)>;

struct ExportOutcome {
  enum class Result { Written, Stopped, ArchiveFailed, FileFailed };
  Result result = Result::FileFailed;
  QString message;  // when failed: names the archive (lastError()) or the file, and says why
};

ExportOutcome ExportRecords(Archive& archive, const ArchiveFilter& filter, const RecordOrder& order,
                            const QString& path, const RecordFileFormat& format, const ExportProgress& progress);

}  // namespace vordane
