/*
 * Copies the records that pass a filter into a file, page by page, inside one snapshot of the
 * archive. The page reader runs within the file writer's callback, and flags set there tell
 * afterwards whether the archive, the user or the file ended it.
 */
#include "archive/archive_export.h"

#include "text/file_io.h"

namespace vordane {
namespace {

// Records read and written together: a query each, and a few hundred KiB of text.
constexpr qint64 kPageRecords = 1000;

bool Write(const ByteSink& write, const std::string& text) {
  return write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace

ExportOutcome ExportRecords(Archive& archive, const ArchiveFilter& filter, const RecordOrder& order,
                            const QString& path, const RecordFileFormat& format, const ExportProgress& progress) {
  using Result = ExportOutcome::Result;
  // Tested before anything is opened, since writing to this path would replace the archive itself.
  if (archive.IsOwnFile(path)) {
    return {Result::FileFailed,
            QStringLiteral("%1 は検査履歴のファイルです。書き出しは別のファイルにしてください。").arg(ShownPath(path))};
  }
  // The count and every page of one moment: records that another program stores meanwhile are not
  // half in the file.
  const Archive::Snapshot snapshot(archive);
  if (!snapshot.begun()) return {Result::ArchiveFailed, archive.lastError()};
  const std::optional<qint64> total = archive.Count(filter);
  if (!total) return {Result::ArchiveFailed, archive.lastError()};
  // Asked before the file is begun; an empty result skips the question.
  if (progress && *total > 0 && !progress(0, *total)) return {Result::Stopped, {}};
  bool stopped = false;
  bool queryFailed = false;
  const FileOutcome written = WriteFileFrom(path, [&](const ByteSink& write) {
    qint64 done = 0;
    bool writeFailed = false;
    std::string text;
    const bool read = archive.ForEachPage(filter, order, kPageRecords, [&](const std::vector<ArchivedRecord>& page) {
      text.clear();
      // The first page brings the header, made from its first record.
      if (done == 0) text = format.header(&page.front());
      format.lines(text, page);
      if (!Write(write, text)) {
        writeFailed = true;
        return false;
      }
      done += static_cast<qint64>(page.size());
      // For 2500 records progress hears 1000, 2000 and 2500; a refusal at the last still stops the
      // export.
      stopped = progress && !progress(done, *total);
      return !stopped;
    });
    if (!read) queryFailed = true;
    if (!read || stopped || writeFailed) return false;
    // With no page there was no header yet, so it is written alone.
    return done > 0 || Write(write, format.header(nullptr));
  });
  // A failed query and a stop also make the writer's callback return false, so they are told apart
  // before the file's own outcome is looked at.
  if (queryFailed) return {Result::ArchiveFailed, archive.lastError()};
  if (stopped) return {Result::Stopped, {}};
  if (!written.ok) return {Result::FileFailed, written.message};
  return {Result::Written, {}};
}

}  // namespace vordane
