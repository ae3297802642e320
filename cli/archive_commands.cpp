// vordanectl archive: what the inspection archive holds, from the command line.
//   archive summary --by day|model|step [filters]   CSV on stdout, one header line, control characters
//                                                   of names as \xNN; a step is numbered as the editor
//                                                   lists it (entry 4 is step 5)
//   archive export OUT.csv [filters]                the device log CSV of the selected records, written
//                                                   while read; Ctrl+C stops it and leaves no file
//   archive stats [--archive URL]                   record count, devices, date span
//   archive capability [filters] [--json]           the measurement statistics of each step, worst Cpk
//                                                   first: CSV, or JSON for scripts
//   archive limits --spec FILE.vrx2022 [filters]    the limits in use that differ from the approved spec
//                                                   file's; exit 4 when some do
//   archive check [--archive URL] [--repair-summaries]
//                                                   reads every record against its digest and recounts
//                                                   the summaries; exit 0 only when all holds. Changes
//                                                   nothing, unless asked to count the summaries anew
//                                                   from the records first (one transaction)
// Filters: --from YYYY-MM-DD --to YYYY-MM-DD --model N:NAME (the slot numbered from 1 and the model's
// name, as `summary --by model` lists them) --device DEVICE (as `stats` lists it: the name, and the serial
// number in brackets where the device has one); --archive URL picks the archive (the program's own by
// default). Exit codes as for every command: 0, 1 on a failed archive or file, 2 for usage.
#include <QDate>
#include <QFileInfo>
#include <csignal>
#include <cstdio>

#include "cli/archive_choice.h"
#include "cli/archive_statistics.h"
#include "cli/command_io.h"
#include "cli/cli_command.h"
#include "cli/model_choice.h"
#include "cli/parsed_args.h"
#include "archive/archive.h"
#include "archive/archive_export.h"
#include "cli/device_session.h"
#include "inspectionlog/log_csv.h"
#include "text/csv_text.h"
#include "text/file_io.h"
#include "text/number_text.h"
#include "text/people_text.h"
#include "specset/spec_set.h"

namespace vordane::cli {
namespace {

const QString kBy = QStringLiteral("--by");
const QString kFrom = QStringLiteral("--from");
const QString kTo = QStringLiteral("--to");
const QString kModel = QStringLiteral("--model");
const QString kDevice = QStringLiteral("--device");
const QString kJson = QStringLiteral("--json");
const QString kSpec = QStringLiteral("--spec");
const QStringList kFilterOptions = {kFrom, kTo, kModel, kDevice, kArchiveOption};
const QString kRepairSummaries = QStringLiteral("--repair-summaries");

const char kUsage[] =
    "summary --by day|model|step [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--model N:NAME] [--device DEVICE] "
    "[--archive URL]\n"
    "       vordanectl archive export OUT.csv [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--model N:NAME] "
    "[--device DEVICE] [--archive URL]\n"
    "       vordanectl archive stats [--archive URL]\n"
    "       vordanectl archive capability [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--model N:NAME] "
    "[--device DEVICE] [--archive URL] [--json]\n"
    "       vordanectl archive limits --spec FILE.vrx2022 [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--model N:NAME] "
    "[--device DEVICE] [--archive URL]\n"
    "       vordanectl archive check [--archive URL] [--repair-summaries]";

// The length check is needed besides isValid(): Qt's ISO parsing can accept a date with more text
// behind it, such as a time, and the options take exactly YYYY-MM-DD.
std::optional<QDate> IsoDate(const QString& text) {
  const QDate date = QDate::fromString(text, Qt::ISODate);
  if (!date.isValid() || text.size() != 10) return std::nullopt;
  return date;
}

// The filter the options give, but for the device, which is the archive's to find (`deviceText`);
// nullopt for a malformed one.
std::optional<ArchiveFilter> FilterFrom(const ParsedArgs& args, std::optional<QString>& deviceText) {
  ArchiveFilter filter;
  for (const auto& [option, value] : args.options) {
    if (option == kFrom || option == kTo) {
      const std::optional<QDate> date = IsoDate(value);
      if (!date) return std::nullopt;
      (option == kFrom ? filter.from : filter.to) = date;
    } else if (option == kModel) {
      filter.model = ModelChoice(value);
      if (!filter.model) return std::nullopt;
    } else if (option == kDevice) {
      deviceText = value;
    }
  }
  return filter;
}

// Prints one CSV line on stdout; fields are UTF-8, their control characters shown (a summary is read
// on the terminal: a name's ESC would reach it raw), and quoted where they need it.
void PrintCsvLine(const QStringList& fields) {
  std::string line;
  for (qsizetype i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    AppendCsvField(line, ForPeople(fields[i]));
  }
  line += '\n';
  std::fputs(line.c_str(), stdout);
}

QStringList TallyFields(const Tally& tally) {
  return {QString::number(tally.total), QString::number(tally.ok), QString::number(tally.ng),
          QString::number(tally.other), QString::fromStdString(FormatFixed(tally.yield(), 4))};
}

int QueryFailed(const Archive& archive) {
  return Failure(QStringLiteral("履歴を読めませんでした: %1").arg(archive.lastError()));
}

// The device of the archive shown as `text`. A text no device is shown as selects no record; one that two
// devices are shown as (a name that looks like another's name and serial number) cannot choose.
int ChooseDevice(Archive& archive, const QString& text, ArchiveFilter& filter) {
  const auto devices = archive.Devices();
  if (!devices) return QueryFailed(archive);
  filter.device = ArchivedDevice(text);
  int shownAs = 0;
  for (const ArchivedDevice& device : *devices) {
    if (DeviceText(device) != text) continue;
    filter.device = device;
    ++shownAs;
  }
  if (shownAs > 1) return Failure(QStringLiteral("「%1」と表示される装置が複数あります。").arg(text));
  return kExitOk;
}

// What was printed reached the standard output whole: a full disk or a closed pipe is a failure.
int OutputWritten() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return kExitOk;
  return Failure(QString::fromUtf8("standard output: write failed"));
}

int PrintSummary(Archive& archive, const QString& by, const ArchiveFilter& filter) {
  if (by == QStringLiteral("day")) {
    const auto days = archive.YieldByDay(filter);
    if (!days) return QueryFailed(archive);
    PrintCsvLine({QStringLiteral("date"), QStringLiteral("total"), QStringLiteral("ok"), QStringLiteral("ng"),
                  QStringLiteral("other"), QStringLiteral("yield")});
    for (const DaySummary& day : *days) PrintCsvLine(QStringList{day.date} + TallyFields(day.tally));
  } else if (by == QStringLiteral("model")) {
    const auto models = archive.YieldByModel(filter);
    if (!models) return QueryFailed(archive);
    PrintCsvLine({QStringLiteral("slot"), QStringLiteral("name"), QStringLiteral("total"), QStringLiteral("ok"),
                  QStringLiteral("ng"), QStringLiteral("other"), QStringLiteral("yield")});
    for (const ModelSummary& model : *models) {
      PrintCsvLine(QStringList{QString::number(static_cast<qint64>(model.slot) + 1), model.name} +
                   TallyFields(model.tally));
    }
  } else {
    const auto steps = archive.NgByStep(filter);
    if (!steps) return QueryFailed(archive);
    PrintCsvLine({QStringLiteral("step"), QStringLiteral("checked"), QStringLiteral("ng")});
    for (const StepSummary& step : *steps) {
      PrintCsvLine(
          {QString::number(StepNumberOfEntry(step.step)), QString::number(step.checked), QString::number(step.ng)});
    }
  }
  return OutputWritten();
}

// Set by Ctrl+C (or a termination request) while an export or a check runs, which then stops after its
// page.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void StopExport(int) { interrupted = 1; }

// Stops the export on Ctrl+C instead of the process, so that its temporary file is removed: a killed
// export would leave it behind. A check stops with what it found so far.
class StopOnInterrupt {
 public:
  StopOnInterrupt() : interrupt_(std::signal(SIGINT, StopExport)), terminate_(std::signal(SIGTERM, StopExport)) {}
  ~StopOnInterrupt() {
    std::signal(SIGINT, interrupt_);
    std::signal(SIGTERM, terminate_);
  }
  StopOnInterrupt(const StopOnInterrupt&) = delete;
  StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;

 private:
  void (*interrupt_)(int);
  void (*terminate_)(int);
};

int Export(Archive& archive, const QString& path, const ArchiveFilter& filter) {
  const RecordFileFormat format{
      [](const ArchivedRecord* first) { return LogCsvHeader(first ? &first->record : nullptr); },
      [](std::string& out, const std::vector<ArchivedRecord>& page) {
        for (const ArchivedRecord& stored : page) AppendLogCsvLine(out, stored.record);
      }};
  interrupted = 0;
  const StopOnInterrupt stopOnInterrupt;
  ExportOutcome outcome;
  {
    ProgressLine progress("records");
    outcome =
        ExportRecords(archive, filter, {RecordColumn::Taken}, path, format, [&progress](qint64 done, qint64 total) {
          progress.Show(static_cast<int>(done), static_cast<int>(total));
          return interrupted == 0;
        });
  }
  switch (outcome.result) {
    case ExportOutcome::Result::Written:
      return kExitOk;
    case ExportOutcome::Result::Stopped:
      return Failure(QStringLiteral("書き出しを中止しました。%1 は書き込まれていません。").arg(ShownPath(path)));
    case ExportOutcome::Result::ArchiveFailed:
      return QueryFailed(archive);
    case ExportOutcome::Result::FileFailed:
      break;
  }
  return Failure(outcome.message);
}

int PrintStats(Archive& archive) {
  const auto stats = archive.Stats();
  if (!stats) return QueryFailed(archive);
  std::printf("records: %lld\n", static_cast<long long>(stats->records));
  QStringList devices;
  for (const ArchivedDevice& device : stats->devices) devices.append(DeviceText(device));
  std::printf("devices: %s\n", ForPeople(devices.join(QStringLiteral(", "))).c_str());
  if (stats->firstDate.isEmpty()) {  // no record, or none with a real date
    std::printf("dates: none\n");
  } else {
    std::printf("dates: %s to %s\n", ForPeople(stats->firstDate).c_str(), ForPeople(stats->lastDate).c_str());
  }
  return OutputWritten();
}

// Prints one line for people on stdout.
void PrintLine(const QString& text) { std::printf("%s\n", ForPeople(text).c_str()); }

// The summaries counted anew, and what that changed, before the check.
int RepairSummaries(Archive& archive) {
  const std::optional<SummaryRebuild> rebuilt = archive.RebuildSummaries();
  if (!rebuilt) return Failure(QStringLiteral("集計を作り直せませんでした: %1").arg(archive.lastError()));
  for (const QString& change : rebuilt->changes) PrintLine(change);
  PrintLine(QStringLiteral("集計を記録から作り直しました（%1 行、変わった行 %2、工程の集計 %3 行）")
                .arg(rebuilt->rows)
                .arg(rebuilt->changes.size())
                .arg(rebuilt->stepRows));
  return kExitOk;
}

int Check(Archive& archive, bool repair) {
  if (repair) {
    if (const int repaired = RepairSummaries(archive); repaired != kExitOk) return repaired;
  }
  interrupted = 0;
  const StopOnInterrupt stopOnInterrupt;
  std::optional<ArchiveCheck> check;
  {
    ProgressLine progress("records");
    check = archive.Check([&progress](qint64 done, qint64 total) {
      progress.Show(static_cast<int>(done), static_cast<int>(total));
      return interrupted == 0;
    });
  }
  if (!check) return Failure(QStringLiteral("履歴を点検できませんでした: %1").arg(archive.lastError()));
  for (const QString& finding : check->findings) PrintLine(finding);
  PrintLine(QStringLiteral("点検しました: 記録 %1 件、集計 %2 行、%3")
                .arg(check->records)
                .arg(check->summaryRows)
                .arg(check->engineCheck));
  if (const int written = OutputWritten(); written != kExitOk) return written;
  if (check->stopped) return Failure(QStringLiteral("点検を中止しました（記録 %1 件まで）。").arg(check->records));
  if (!check->findings.empty()) {
    return Failure(QStringLiteral("%1: 問題が %2 件見つかりました。").arg(archive.name()).arg(check->findings.size()));
  }
  return kExitOk;
}

int RunArchive(const Command& self, const QStringList& args) {
  if (args.isEmpty()) return UsageError(self);
  const QString action = args.front();
  const QStringList rest = args.mid(1);
  const bool summary = action == QStringLiteral("summary");
  const bool exporting = action == QStringLiteral("export");
  const bool stats = action == QStringLiteral("stats");
  const bool capability = action == QStringLiteral("capability");
  const bool limits = action == QStringLiteral("limits");
  const bool checking = action == QStringLiteral("check");
  if (!summary && !exporting && !stats && !capability && !limits && !checking) return UsageError(self, action);
  const ParsedArgs parsed = ParseArgs(rest,
                                      stats || checking ? QStringList{kArchiveOption}
                                      : summary         ? kFilterOptions + QStringList{kBy}
                                      : limits          ? kFilterOptions + QStringList{kSpec}
                                                        : kFilterOptions,
                                      capability ? QStringList{kJson}
                                      : checking ? QStringList{kRepairSummaries}
                                                 : QStringList{});
  if (!parsed.Fits(exporting ? 1 : 0)) return UsageError(self, parsed.Misfit(exporting ? 1 : 0));
  if (limits && !parsed.options.count(kSpec)) return UsageError(self);
  std::optional<QString> deviceText;
  std::optional<ArchiveFilter> filter = FilterFrom(parsed, deviceText);
  const std::optional<ArchiveChoice> choice = ChooseArchive(parsed);
  const auto by = parsed.options.find(kBy);
  const bool byKnown =
      by != parsed.options.end() &&
      QStringList({QStringLiteral("day"), QStringLiteral("model"), QStringLiteral("step")}).contains(by->second);
  if (summary && by != parsed.options.end() && !byKnown) return UsageError(self, kBy + QLatin1Char(' ') + by->second);
  if (!filter || !choice || (summary && !byKnown)) return UsageError(self);

  // Every action here only reads: a file that is not there is not made into an empty archive, nor is
  // an empty file, which SQLite would take for one.
  if (const std::optional<ArchiveUrl> url = ParseArchiveUrl(choice->url)) {
    if (!ArchiveIsThere(*url)) {
      return Failure(QStringLiteral("履歴を開けませんでした: %1: ファイルがありません").arg(ShownPath(url->path)));
    }
    if (const QFileInfo file(url->path);
        url->engine == ArchiveUrl::Engine::Sqlite && file.isFile() && file.size() == 0) {
      return Failure(QStringLiteral("履歴を開けませんでした: %1: 検査履歴のファイルではありません（空のファイルです）")
                         .arg(ShownPath(url->path)));
    }
  }
  // The approved spec file is read before the archive, whose reading may take long.
  std::optional<SpecDocument> approved;
  if (limits && !(approved = LoadSpecSet(parsed.options.at(kSpec)))) return kExitFailure;
  QString error;
  // A check changes nothing: an archive of an older version is not upgraded for it.
  const std::unique_ptr<Archive> archive =
      checking ? Archive::OpenAsItIs(choice->url, &error) : Archive::Open(choice->url, &error);
  if (!archive) return Failure(QStringLiteral("履歴を開けませんでした: %1").arg(error));
  if (checking) return Check(*archive, parsed.flags.contains(kRepairSummaries));
  if (deviceText) {
    if (const int chosen = ChooseDevice(*archive, *deviceText, *filter); chosen != kExitOk) return chosen;
  }
  if (summary) return PrintSummary(*archive, by->second, *filter);
  if (capability) return PrintCapability(*archive, *filter, parsed.flags.count(kJson) > 0);
  if (limits) return PrintLimitsAgainst(*archive, *filter, *approved);
  if (exporting) return Export(*archive, parsed.positional[0], *filter);
  return PrintStats(*archive);
}

}  // namespace

std::span<const Command> ArchiveCommands() {
  static const std::array<Command, 1> commands = {
      Command{"archive", kUsage,
              [](const QStringList& args) {
                return RunArchive(Command{"archive", kUsage, {}}, args);
              }},
  };
  return commands;
}

}  // namespace vordane::cli
