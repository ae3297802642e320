/*
 * Settles from the command-line options where read records go, and acts on that choice: one
 * function tells whether a path belongs to the chosen archive, the other opens the archive and
 * stores the records.
 */
#include "cli/archive_choice.h"

#include "cli/cli_command.h"
#include "cli/device_session.h"
#include "archive/archive.h"
#include "text/shift_jis.h"

namespace vordane::cli {

std::optional<ArchiveChoice> ChooseArchive(const ParsedArgs& args) {
  const auto named = args.options.find(kArchiveOption);
  const bool off = args.flags.contains(kNoArchiveFlag);
  // Both options together give nullopt with nothing printed here, unlike a malformed URL below.
  if (off) return named == args.options.end() ? std::optional<ArchiveChoice>(ArchiveChoice{false, {}}) : std::nullopt;
  if (named == args.options.end()) return ArchiveChoice{true, UsesDemoDevice(args) ? DemoArchiveUrl() : DefaultArchiveUrl()};
  if (QString error; !ParseArchiveUrl(named->second, &error)) {
    Notice(error);
    return std::nullopt;
  }
  return ArchiveChoice{true, named->second};
}

bool IsArchiveFile(const ArchiveChoice& choice, const QString& path) {
  const std::optional<ArchiveUrl> url = ParseArchiveUrl(choice.url);
  // With store off the result is false, whatever the empty url parses to.
  return choice.store && url && NamesArchiveFile(*url, path);
}

bool StoreReadRecords(const ArchiveChoice& choice, const std::string& device, const std::string& serialNumber,
                      std::span<const LogRecord> records, bool wholeRead) {
  // An empty read returns before the archive is opened, even with wholeRead set, so the stored
  // last read stays as it was.
  if (!choice.store || records.empty()) return true;
  QString error;
  const std::unique_ptr<Archive> archive = Archive::Open(choice.url, &error);
  if (archive) {
    // Lives only in this block, so it is destroyed before the Notice below prints.
    ProgressLine progress("archived");
    const ArchivedDevice from(FromShiftJis(device), QString::fromStdString(serialNumber));
    const auto shown = [&](qsizetype done, qsizetype total) {
      progress.Show(static_cast<int>(done), static_cast<int>(total));
    };
    const StoreOutcome stored =
        wholeRead ? archive->StoreRead(from, records, shown) : archive->Store(from, records, shown);
    if (stored.ok) return true;
    error = stored.error;
  }
  Notice(QStringLiteral("記録を履歴に保存できませんでした: %1").arg(error));
  return false;
}

}  // namespace vordane::cli
