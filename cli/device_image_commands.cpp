/*
 * Moves the device's raw image into a backup file and back, and lists the serial ports. Backup and
 * restore follow one path: parse the words, refuse a misfit as a usage error, open a
 * DeviceSession, transfer while a ProgressLine counts, and turn the result into an exit code. A
 * restore ends in ReportVerify, which tells an incomplete run from one that finished but read back
 * differently. The port listing opens no session and works on the catalog and opener directly.
 */
#include "cli/device_image_commands.h"

#include <cstdio>

#include "cli/device_session.h"
#include "device/device_image.h"
#include "device/modem_manager_check.h"
#include "device/port_listing.h"
#include "text/file_io.h"
#include "text/number_text.h"
#include "text/people_text.h"

namespace vordane::cli {
namespace {

// The callback keeps a reference to the line, so the line must outlive the transfer that calls it.
SlotProgress ShowOn(ProgressLine& line) {
  return [&line](int done, int total) {
    line.Show(done, total);
    return true;
  };
}

// Completeness is judged first: after a run that broke off, the differing slots are not looked at,
// and the session's gathered messages or failedRead are printed instead.
int ReportVerify(DeviceSession& session, const VerifyOutcome& outcome, const char* failedRead) {
  if (!outcome.complete) return session.Fail(failedRead);
  if (!outcome.differing.empty()) return Failure(DifferingMessage(outcome.differing, outcome.rewritten));
  return kExitOk;
}

}  // namespace

QString DifferingMessage(const std::vector<int>& differing, const std::string& rewritten) {
  QStringList names;
  for (const int slot : differing) {
    names.push_back(slot < 0 ? QStringLiteral("options") : QString::fromStdString(SlotLabel(slot)));
  }
  // Both texts go in through one arg call, so a "%1" inside `rewritten` stays as it is; chained
  // calls would substitute into it.
  return QStringLiteral("読み返した内容が書き込んだものと違います: %1。%2")
      .arg(names.join(QLatin1Char(' ')), QString::fromStdString(rewritten));
}

int RunBackup(const Command& self, const QStringList& args, DevicePorts& ports) {
  const ParsedArgs parsed = ParseDeviceArgs(args);
  if (!parsed.Fits(1)) return UsageError(self, parsed.Misfit(1));
  DeviceSession session(ports);
  if (const int code = session.Open(self, parsed); code != kExitOk) return code;
  std::optional<DeviceImage> image;
  {
    // The inner scope ends the progress line before a failure can be printed, so the message
    // starts on a line of its own.
    ProgressLine progress("models");
    image = ReadDeviceImage(session.link(), ShowOn(progress));
  }
  // Returning before the file is written leaves an earlier backup under the same name as it was.
  if (!image) return session.Fail("装置から読み込めませんでした。");
  const std::vector<std::uint8_t> bytes = EncodeDeviceDump(*image);
  const FileOutcome saved = WriteWholeFile(parsed.positional[0], bytes);
  if (!saved.ok) return Failure(saved.message);
  return kExitOk;
}

int RunRestore(const Command& self, const QStringList& args, DevicePorts& ports) {
  const ParsedArgs parsed = ParseDeviceArgs(args);
  if (!parsed.Fits(1)) return UsageError(self, parsed.Misfit(1));
  // The whole file is checked before the device is even sought: a damaged backup sends nothing.
  std::vector<std::uint8_t> bytes;
  const FileOutcome loaded = ReadWholeFile(parsed.positional[0], bytes);
  if (!loaded.ok) return Failure(loaded.message);
  const std::optional<DeviceImage> image = DecodeDeviceDump(bytes);
  if (!image) {
    return Failure(QStringLiteral("%1 は装置のバックアップではないか、壊れています。装置には何も送っていません。")
                       .arg(parsed.positional[0]));
  }
  DeviceSession session(ports);
  if (const int code = session.Open(self, parsed); code != kExitOk) return code;
  VerifyOutcome outcome;
  {
    ProgressLine progress("models");
    outcome = WriteDeviceImage(session.link(), *image, ShowOn(progress));
  }
  return ReportVerify(session, outcome, "装置に書き戻せませんでした。");
}

int RunPorts(const Command& self, const QStringList& args, DevicePorts& ports) {
  if (!args.isEmpty()) return UsageError(self, args.constFirst());
  const std::vector<PortEntry> entries = ListPorts(ports.catalog, ports.opener, UserMayOpen);
  std::printf("port\tpath\tfriendly name\thardware id\tdevice\taccess\n");
  for (const PortEntry& entry : entries) {
    std::printf("%s\t%s\t%s\t%s\t%s\t%s\n", ForPeople(entry.name).c_str(), ForPeople(entry.path).c_str(),
                ForPeople(entry.friendlyName).c_str(), ForPeople(entry.hardwareId).c_str(),
                entry.matches ? "yes" : "no", OpenFailureWord(entry.access));
  }
  // The warning comes in a second pass and on stderr, so stdout carries nothing but the
  // tab-separated table.
  for (const PortEntry& entry : entries) {
    if (!entry.matches) continue;
    if (const std::optional<std::string> warning = ModemManagerWarning(entry.path)) {
      std::fprintf(stderr, "vordanectl: %s\n", ForPeople(*warning).c_str());
      break;  // once: the remedy is the same for every port
    }
  }
  return kExitOk;
}

}  // namespace vordane::cli
