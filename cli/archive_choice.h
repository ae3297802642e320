#pragma once
// Where `vordanectl log` keeps what it read: the archive named by --archive URL, the program's own
// archive when none is named, or nowhere with --no-archive.

#include <QString>
#include <optional>
#include <span>

#include "cli/parsed_args.h"
#include "device/log_record.h"

namespace vordane::cli {

inline const QString kArchiveOption = QStringLiteral("--archive");
inline const QString kNoArchiveFlag = QStringLiteral("--no-archive");

struct ArchiveChoice {
  bool store = true;
  QString url;
};

// The archive the options name (the default archive when none does); nullopt for a URL of neither
// form (printed on stderr) or for --archive together with --no-archive, a usage error.
std::optional<ArchiveChoice> ChooseArchive(const ParsedArgs& args);

// Whether `path` is the SQLite file of the chosen archive or one of its side files (-wal, -shm,
// -journal), which a file written there would destroy.
bool IsArchiveFile(const ArchiveChoice& choice, const QString& path);

// Stores the records read from the device named `device` (Shift_JIS) whose port reported `serialNumber`
// (empty: none), in one transaction, and, for a read that was whole (`wholeRead`), the read as its last;
// the records of a read that failed do not replace the last read. False after one line on stderr when
// they could not be stored. True when nothing was to be stored.
bool StoreReadRecords(const ArchiveChoice& choice, const std::string& device, const std::string& serialNumber,
                      std::span<const LogRecord> records, bool wholeRead);

}  // namespace vordane::cli
