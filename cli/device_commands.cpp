// vordanectl's device commands: info, download, upload, options and log (backup, restore and ports are
// in device_image_commands.cpp; diff, which reads the device only when asked, in diff_command.cpp).
// Each finds the device (or opens --port PATH, or starts the built-in simulated one with --demo), runs
// the same core sequence as the GUI, and ends with exit code 0, 1 (device or file failure, one line on
// stderr) or 2 (usage). `log` also keeps the records it read in the archive; a failure to store them is
// a warning line and, when the read and the file succeeded, exit code 3, so that a script can tell that
// the archive lacks them.
#include <QDate>
#include <QRegularExpression>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "cli/archive_choice.h"
#include "cli/cli_command.h"
#include "cli/device_image_commands.h"
#include "cli/diff_command.h"
#include "cli/device_session.h"
#include "device/link_options.h"
#include "device/firmware.h"
#include "device/model_record.h"
#include "device/model_transfer.h"
#include "inspectionlog/log_csv.h"
#include "inspectionlog/log_filter.h"
#include "inspectionlog/log_read.h"
#include "specset/spec_document.h"
#include "text/number_text.h"
#include "text/people_text.h"
#include "text/shift_jis.h"

namespace vordane::cli {
namespace {

const char* YesNo(bool value) { return value ? "yes" : "no"; }

int RunInfo(const Command& self, const QStringList& args, DevicePorts& ports) {
  const ParsedArgs parsed = ParseDeviceArgs(args);
  if (!parsed.Fits(0)) return UsageError(self, parsed.Misfit(0));
  DeviceSession session(ports);
  if (const int code = session.Open(self, parsed); code != kExitOk) return code;
  const DeviceLink& link = session.link();
  const float version = link.FirmwareVersion;
  std::printf("%s\n", ForPeople(FromShiftJis(link.label())).c_str());
  std::printf("port: %s\n", ForPeople(link.portPath()).c_str());
  std::printf("device log viewer (firmware 1.5 or later): %s\n",
              YesNo(FirmwareAtLeast(version, kFirmwareForLogViewer)));
  std::printf("target-removal option (firmware above 1.79): %s\n",
              YesNo(FirmwareAtLeast(version, kFirmwareForTargetRemoval)));
  std::printf("SW WAIT method (firmware 2.0 or later): %s\n", YesNo(FirmwareAtLeast(version, kFirmwareForSwWait)));
  return kExitOk;
}

int RunDownload(const Command& self, const QStringList& args, DevicePorts& ports) {
  const ParsedArgs parsed = ParseDeviceArgs(args);
  if (!parsed.Fits(1)) return UsageError(self, parsed.Misfit(1));
  DeviceSession session(ports);
  if (const int code = session.Open(self, parsed); code != kExitOk) return code;
  SpecDocument document;  // 20 models, comments empty
  ProgressLine progress("models");
  const TransferResult result = ReadAllModels(session.link(), document, [&](int done, int total) {
    progress.Show(done, total);
    return true;
  });
  if (result != TransferResult::Done) return session.Fail("装置から機種を読み込めませんでした。");
  const FileOutcome saved = document.OnSaveDocument(parsed.positional[0]);
  if (!saved.ok) return Failure(saved.message);
  return kExitOk;
}

// Every model written is read back and compared unless --no-verify says otherwise: a device may
// acknowledge a record it did not store. --verify, the default, is still taken.
int RunUpload(const Command& self, const QStringList& args, DevicePorts& ports) {
  const QString kVerify = QStringLiteral("--verify");
  const QString kNoVerify = QStringLiteral("--no-verify");
  const ParsedArgs parsed = ParseDeviceArgs(args, {}, {kVerify, kNoVerify});
  if (!parsed.Fits(1)) return UsageError(self, parsed.Misfit(1));
  if (parsed.flags.contains(kVerify) && parsed.flags.contains(kNoVerify)) {
    return UsageError(self, kVerify + QLatin1Char(' ') + kNoVerify);
  }
  SpecDocument document;
  const FileOutcome loaded = document.OnOpenDocument(parsed.positional[0]);
  if (!loaded.ok) return Failure(loaded.message);
  DeviceSession session(ports);
  if (const int code = session.Open(self, parsed); code != kExitOk) return code;
  ProgressLine progress("models");
  const UploadOutcome outcome =
      WriteAllModels(session.link(), document, !parsed.flags.contains(kNoVerify), [&](int done, int total) {
        progress.Show(done, total);
        return true;
      });
  if (!outcome.differing.empty()) return Failure(DifferingMessage(outcome.differing, outcome.rewritten));
  if (outcome.result != TransferResult::Done) return session.Fail("書き込みに失敗しました。");
  return kExitOk;
}

// "target-removal-ng: on", as `options` shows the device's setting.
std::string OptionText(const DeviceOptions& options) {
  const std::int32_t value = options.TargetRemovalNg;
  if (value == 0 || value == 1) return std::string("target-removal-ng: ") + (value == 1 ? "on" : "off");
  return FormatC("target-removal-ng: unknown value %d", value);
}

int RunOptions(const Command& self, const QStringList& args, DevicePorts& ports) {
  const QString kSetting = QStringLiteral("--target-removal-ng");
  const ParsedArgs parsed = ParseDeviceArgs(args, {kSetting});
  if (!parsed.Fits(0)) return UsageError(self, parsed.Misfit(0));
  std::optional<bool> wanted;
  if (const auto setting = parsed.options.find(kSetting); setting != parsed.options.end()) {
    if (setting->second != QStringLiteral("on") && setting->second != QStringLiteral("off")) {
      return UsageError(self, kSetting + QLatin1Char(' ') + setting->second);
    }
    wanted = setting->second == QStringLiteral("on");
  }
  DeviceSession session(ports);
  if (const int code = session.Open(self, parsed); code != kExitOk) return code;
  DeviceLink& link = session.link();
  if (!FirmwareAtLeast(link.FirmwareVersion, kFirmwareForTargetRemoval)) {
    return Failure(QStringLiteral("この装置のファームウェアには、ターゲットを抜くとNG の設定がありません。"));
  }
  if (!ReadOptionsConfirmed(link)) return session.FailWith("装置から設定を読めませんでした。");
  if (wanted) {
    // The write error alone would not say what it was writing.
    const OptionWrite write = WriteTargetRemovalNg(link, *wanted);
    if (!write.acknowledged) return session.FailWith("設定を書き込めませんでした。");
    if (!write.readBack) return session.FailWith("設定を書き込めませんでした。装置から設定を読み返せませんでした。");
    if (!write.stored) {
      return Failure(QString::fromUtf8("設定を書き込めませんでした。装置の今の設定は %1 です。")
                         .arg(QString::fromStdString(OptionText(link.options))));
    }
  }
  std::printf("%s\n", OptionText(link.options).c_str());
  return kExitOk;
}

// "YYYY/MM/DD" as the viewer writes a record's date (also a date that is not real, which a device's
// record may carry), or "YYYY-MM-DD" as the archive writes a real date, from 1980 on.
std::optional<LogDate> ParseLogDate(const QString& text) {
  static const QRegularExpression kDate(QStringLiteral("^(\\d{4})(?:/(\\d{1,2})/(\\d{1,2})|-(\\d{2})-(\\d{2}))$"));
  const QRegularExpressionMatch match = kDate.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const int dashed = match.hasCaptured(4) ? 2 : 0;
  const int year = match.captured(1).toInt();
  const int month = match.captured(2 + dashed).toInt();
  const int day = match.captured(3 + dashed).toInt();
  if (dashed != 0 && (year < 1980 || !QDate(year, month, day).isValid())) return std::nullopt;
  return LogDate{static_cast<std::int16_t>(year - 1980), static_cast<std::int16_t>(month),
                 static_cast<std::int16_t>(day)};
}

int RunLog(const Command& self, const QStringList& args, DevicePorts& ports) {
  const QString kModel = QStringLiteral("--model");
  const QString kDate = QStringLiteral("--date");
  const QString kFull = QStringLiteral("--full");
  const ParsedArgs parsed = ParseDeviceArgs(args, {kModel, kDate, kArchiveOption}, {kNoArchiveFlag, kFull});
  if (!parsed.Fits(1)) return UsageError(self, parsed.Misfit(1));
  const std::optional<ArchiveChoice> archive = ChooseArchive(parsed);
  if (!archive) return UsageError(self);
  LogFilter filter;
  if (const auto model = parsed.options.find(kModel); model != parsed.options.end()) {
    bool ok = false;
    const int number = model->second.toInt(&ok);
    if (!ok || number < 1 || number > kMaxModels) return UsageError(self, kModel + QLatin1Char(' ') + model->second);
    filter.modelIndex = number - 1;  // the viewer's item "#N" shows slot N-1
  }
  if (const auto date = parsed.options.find(kDate); date != parsed.options.end()) {
    filter.date = ParseLogDate(date->second);
    if (!filter.date) return UsageError(self, kDate + QLatin1Char(' ') + date->second);
  }
  if (IsArchiveFile(*archive, parsed.positional[0])) {
    return Failure(QStringLiteral("%1 は検査履歴のファイルです。記録の CSV は別のファイルに保存してください。")
                       .arg(parsed.positional[0]));
  }
  // Minutes of reading must not end in a file that cannot be made.
  if (const FileOutcome writable = CheckWritable(parsed.positional[0]); !writable.ok) return Failure(writable.message);
  DeviceSession session(ports);
  if (const int code = session.Open(self, parsed); code != kExitOk) return code;
  if (!FirmwareAtLeast(session.link().FirmwareVersion, kFirmwareForLogViewer)) {
    return Failure(QStringLiteral("この装置のファームウェアは記録の読み出しに対応していません。"));
  }
  // Only the records that are new since the device's last read in the archive are asked for, unless
  // --full says otherwise.
  const DeviceLink& link = session.link();
  const ArchivedDevice device(FromShiftJis(link.name()), QString::fromStdString(link.serialNumber()));
  QString why;
  StoredRead earlierRead;
  if (!archive->store) {
    why = QStringLiteral("履歴を使いません");
  } else if (parsed.flags.contains(kFull)) {
    why = QStringLiteral("--full の指定");
  } else {
    earlierRead = LastReadOf(archive->url, device, &why);
  }
  const EarlierRead earlier{{reinterpret_cast<const std::uint8_t*>(earlierRead.bytes.constData()),
                             static_cast<std::size_t>(earlierRead.bytes.size())},
                            why.toStdString()};
  std::vector<LogRecord> records;
  LogReadOutcome outcome;
  {
    ProgressLine progress("records");
    outcome = ReadDeviceLog(
        session.link(), records,
        [&](int read, int total) {
          progress.Show(read, total);
          return true;
        },
        {}, earlier);
  }
  ShowStatus(outcome.how);
  // Only a whole read makes the file: a read that failed leaves a file already at that path as it was.
  FileOutcome saved = FileOutcome::Success();
  if (outcome.result == LogReadResult::Done)
    saved = SaveLogCsv(parsed.positional[0], records, FilterLog(records, filter));
  // Every record read goes into the archive, whatever the filters let into the file, and also when the
  // file could not be written; only a whole read is the device's last read, which the next read builds on.
  const bool archived = StoreReadRecords(*archive, session.link().name(), session.link().serialNumber(), records,
                                         outcome.result == LogReadResult::Done);
  if (!saved.ok) return Failure(saved.message);
  if (outcome.result != LogReadResult::Done) return session.Fail("記録を読み込めませんでした。");
  session.reporter().PrintNotes();
  return archived ? kExitOk : kExitNotArchived;
}

// The device's options as a usage shows them, from their table: "[--port PATH | --demo] [--timeout MS]
// ...". --archive is not among them: only `log` takes it, beside --no-archive.
std::string DeviceOptionsUsage() {
  std::string usage;
  for (const LinkOption& option : kLinkOptions) {
    const std::string name = option.name;
    if (name == "--archive") continue;
    usage += (usage.empty() ? "[" : " [") + name + " " + option.valueName;
    usage += name == "--port" ? std::string(" | ") + kDemoFlag.name + "]" : "]";
  }
  return usage;
}

struct DeviceCommand {
  const char* name;
  const char* usage;  // what the command takes besides the device's options
  bool deviceOptions;
  int (*run)(const Command& self, const QStringList& args, DevicePorts& ports);
};

constexpr DeviceCommand kCommands[] = {
    {"info", "", true, RunInfo},
    {"download", "OUT.vrx2022", true, RunDownload},
    {"upload", "FILE.vrx2022 [--no-verify]", true, RunUpload},
    {"options", "[--target-removal-ng on|off]", true, RunOptions},
    {"log", "OUT.csv [--model N] [--date YYYY/MM/DD|YYYY-MM-DD] [--archive URL | --no-archive] [--full]", true, RunLog},
    {"backup", "OUT.vrxdump", true, RunBackup},
    {"restore", "FILE.vrxdump", true, RunRestore},
    {"ports", "", false, RunPorts},
    {"diff", "FILE.vrx2022|--device FILE.vrx2022|--device [--json]", true, RunDiff},
};

// Each command's usage: its own words, then the device's options.
const std::vector<std::string>& Usages() {
  static const std::vector<std::string> usages = [] {
    std::vector<std::string> list;
    for (const DeviceCommand& entry : kCommands) {
      const std::string own = entry.usage;
      list.push_back(!entry.deviceOptions ? own : own + (own.empty() ? "" : " ") + DeviceOptionsUsage());
    }
    return list;
  }();
  return usages;
}

}  // namespace

std::vector<Command> DeviceCommandsOn(DevicePorts& ports) {
  std::vector<Command> list;
  for (std::size_t i = 0; i < std::size(kCommands); ++i) {
    const DeviceCommand& entry = kCommands[i];
    const char* usage = Usages()[i].c_str();
    list.push_back({entry.name, usage, [&entry, usage, &ports](const QStringList& args) {
                      return entry.run(Command{entry.name, usage, {}}, args, ports);
                    }});
  }
  return list;
}

std::span<const Command> DeviceCommands() {
  static const std::vector<Command> commands = DeviceCommandsOn(SystemPorts());
  return commands;
}

}  // namespace vordane::cli
