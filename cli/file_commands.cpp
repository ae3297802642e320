// vordanectl's spec-file commands: show, export-json, import-json, csv and sheet.
#include <QByteArray>
#include <array>
#include <optional>

#include "cli/cli_command.h"
#include "cli/command_io.h"
#include "cli/spec_json.h"
#include "cli/spec_listing.h"
#include "sheet/sheet_source.h"
#include "sheet/spec_sheet.h"
#include "specset/spec_document.h"
#include "specset/spec_csv.h"
#include "specset/spec_file.h"
#include "text/file_system.h"

namespace vordane::cli {
namespace {

// The JSON form of the largest spec file: at most 8 characters per byte of a comment (a control
// character escaped as six, plus its two hex digits in "commentBytes"), and room for the rest.
constexpr qint64 kLargestJsonFile = 9 * kLargestSpecFile;

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Whether `output` is the file `input` itself, under its name, through a link or as a hard link: the
// command would replace the file it reads with what it made of it. Said before anything is read.
bool WritesOverInput(const QString& input, const QString& output) {
  if (!SameFile(input, output)) return false;
  Failure(QString::fromUtf8("%1 は読み込むファイル %2 と同じファイルのため、書き込めません。").arg(output, input));
  return true;
}

int WriteOut(const QString& path, std::string_view bytes) {
  const FileOutcome outcome = WriteWholeFile(path, AsBytes(bytes));
  return outcome.ok ? kExitOk : Failure(outcome.message);
}

int Show(const QStringList& args) {
  const std::optional<SpecDocument> document = LoadSpecSet(args[0]);
  if (!document) return kExitFailure;
  return WriteStdout(SpecListing(*document));
}

int ExportJson(const QStringList& args) {
  if (args.size() == 2 && WritesOverInput(args[0], args[1])) return kExitFailure;
  const std::optional<SpecDocument> document = LoadSpecSet(args[0]);
  if (!document) return kExitFailure;
  const std::string json = SpecSetToJson(*document);
  return args.size() == 2 ? WriteOut(args[1], json) : WriteStdout(json);
}

int ImportJson(const QStringList& args) {
  if (WritesOverInput(args[0], args[1])) return kExitFailure;
  std::vector<std::uint8_t> json;
  if (const FileOutcome read = ReadWholeFile(args[0], json, kLargestJsonFile); !read.ok) return Failure(read.message);
  std::string error;
  const std::optional<SpecSet> set = SpecSetFromJson(
      QByteArray(reinterpret_cast<const char*>(json.data()), static_cast<qsizetype>(json.size())), error);
  if (!set) return Failure(args[0] + QStringLiteral(": ") + QString::fromUtf8(error));
  // The program opens no larger spec file: the one it would refuse is not written.
  const std::vector<std::uint8_t> file = StoreSpecFile(*set);
  if (static_cast<qint64>(file.size()) > kLargestSpecFile) {
    return Failure(
        args[0] + QStringLiteral(": ") + UnexpectedFormatMessage() +
        QStringLiteral(" (the spec file would hold %1 bytes, at most %2)").arg(file.size()).arg(kLargestSpecFile));
  }
  const FileOutcome saved = WriteWholeFile(args[1], file);
  return saved.ok ? kExitOk : Failure(saved.message);
}

int Csv(const QStringList& args) {
  if (WritesOverInput(args[0], args[1])) return kExitFailure;
  const std::optional<SpecDocument> document = LoadSpecSet(args[0]);
  if (!document) return kExitFailure;
  return WriteOut(args[1], WriteSpecCsv(*document));
}

int Sheet(const QStringList& args) {
  if (WritesOverInput(args[0], args[1])) return kExitFailure;
  const std::optional<SpecDocument> document = LoadSpecSet(args[0]);
  if (!document) return kExitFailure;
  const FileOutcome written = WriteSpecSheet(args[1], SheetSourceOf(*document));
  return written.ok ? kExitOk : Failure(written.message);
}

// The word a usage error of a file command names: an option (these commands take none), else the first
// word too many.
QString MisfitOf(const QStringList& args, qsizetype most) {
  for (const QString& word : args) {
    if (word.startsWith(QStringLiteral("--"))) return word;
  }
  return args.value(most);
}

// A command that takes from `least` to `most` words, each a file's name; any other number, an option and
// an empty word, which names no file, are usage errors.
Command WithArgumentCount(const char* name, const char* usage, qsizetype least, qsizetype most,
                          int (*run)(const QStringList&)) {
  return {name, usage, [=](const QStringList& args) {
            if (args.size() < least || args.size() > most || args.contains(QString()) ||
                !MisfitOf(args, args.size()).isEmpty()) {
              return UsageError(Command{name, usage, {}}, MisfitOf(args, most));
            }
            return run(args);
          }};
}

}  // namespace

std::span<const Command> FileCommands() {
  static const std::array<Command, 5> commands = {
      WithArgumentCount("show", "FILE.vrx2022", 1, 1, Show),
      WithArgumentCount("export-json", "FILE.vrx2022 [OUT.json]", 1, 2, ExportJson),
      WithArgumentCount("import-json", "FILE.json OUT.vrx2022", 2, 2, ImportJson),
      WithArgumentCount("csv", "FILE.vrx2022 OUT.csv", 2, 2, Csv),
      WithArgumentCount("sheet", "FILE.vrx2022 OUT.pdf", 2, 2, Sheet),
  };
  return commands;
}

bool PaintsPages(const QString& name) { return name == QStringLiteral("sheet"); }

}  // namespace vordane::cli
