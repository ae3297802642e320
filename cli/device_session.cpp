/*
 * Turns parsed device options into a connected, identified link, and puts messages and progress on
 * stderr. Open sets up the link, connects it and then insists on an identified device; a command
 * goes on only after kExitOk. The link is built on the session's reporter, and Fail and FailWith
 * build their one line from what gathered there.
 */
#include "cli/device_session.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "device/discovery.h"
#include "device/qt_port_catalog.h"
#include "device/serial_port_transport.h"
#include "text/device_messages.h"
#include "text/file_io.h"
#include "text/people_text.h"

namespace vordane::cli {
namespace {

// Steady time, not the wall clock, so a change of the system time cannot hold back progress; only
// the difference of two readings means anything.
long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// DevicePorts holds references, so the catalog and the opener are static as well, and all callers
// share them.
DevicePorts& SystemPorts() {
  static const QtPortCatalog catalog;
  static SerialPortOpener opener;
  static DevicePorts ports{catalog, opener};
  return ports;
}

QString GatheringReporter::OneLine(const char* fallback) const {
  if (messages_.empty()) return QString::fromUtf8(fallback);
  QStringList parts;
  for (const std::string& message : messages_) parts.push_back(QString::fromStdString(message));
  return parts.join(QStringLiteral(" "));
}

void GatheringReporter::PrintNotes() const {
  for (const std::string& message : messages_) std::fprintf(stderr, "vordanectl: %s\n", ForPeople(message).c_str());
}

int DeviceSession::Fail(const char* fallback) {
  // This must precede OneLine, so that an unplug found only now still gets into the message.
  if (link_.hungUp()) link_.ReportGone();
  return Failure(reporter_.OneLine(fallback));
}

// Fail drops its own text once anything was reported; here `what` is kept at the end either way.
int DeviceSession::FailWith(const char* what) {
  if (link_.hungUp()) link_.ReportGone();
  const QString reported = reporter_.OneLine("");
  return Failure(reported.isEmpty() ? QString::fromUtf8(what) : reported + QLatin1Char(' ') + QString::fromUtf8(what));
}

int DeviceSession::Open(const Command& command, const ParsedArgs& args) {
  const LinkSettingsRead read = DeviceSettingsOf(args);
  if (!read.wrong.isEmpty()) return UsageError(command, read.wrong);
  const LinkSettings& settings = read.settings;
  const bool demo = settings.demo;
  // A timeout that was not given leaves the link's own value in place.
  if (settings.timeout) link_.setTimeout(*settings.timeout);
  if (settings.writeTimeout) link_.setWriteTimeout(*settings.writeTimeout);
  // The trace starts before the connection is made, so that it can cover the search for the device
  // too.
  if (args.options.contains(QStringLiteral("--trace"))) {
    if (int error = 0; !link_.StartTrace(settings.trace.toStdString(), error)) {
      return Failure(FileSystemErrorMessage(error, settings.trace));
    }
    // The route is declared after link_ and so is destroyed before it, while the link it was made
    // from still exists.
    sqlMessages_.emplace(IntoTrace(link_));
  }
  bool found = false;
  if (demo) {
    std::string error;
    demo_ = sim::StartDemoDevice(&error);
    if (!demo_) {
      return Failure(QString::fromUtf8("デモ用の装置を起動できませんでした: ") + QString::fromStdString(error));
    }
    found = demo_->Connect(link_);
  } else {
    if (ports_.clock) link_.setClock(ports_.clock);
    found = args.options.contains(QStringLiteral("--port"))
                ? ConnectDeviceAt(link_, ports_.catalog, ports_.opener, settings.port.toStdString())
                : ConnectDevice(link_, ports_.catalog, ports_.opener);
  }
  if (!found) return Fail("装置が見つかりません。");
  // A connection may be found without the device having identified itself; refusing that here lets
  // commands rely on an identified link.
  if (!link_.identified()) return Fail(messages::kNoAnswer);
  return kExitOk;
}

void ShowStatus(const std::string& text) {
  if (text.empty() || ::isatty(STDERR_FILENO) != 1) return;
  std::fprintf(stderr, "%s\n", text.c_str());
}

ProgressLine::ProgressLine(const char* label) : label_(label), terminal_(::isatty(STDERR_FILENO) == 1) {}

ProgressLine::~ProgressLine() {
  // Without a shown count there is no line to end, and stderr gets no stray newline.
  if (shown_) std::fputc('\n', stderr);
}

void ProgressLine::Show(int done, int total) {
  if (!terminal_) return;
  const long long now = NowMs();
  // The final count passes however soon it comes, and the initial -1 lets the first one through.
  // After a count at 1000 ms, one at 1030 is dropped (30 < 50) and one at 1055 is shown, because a
  // dropped call leaves lastMs_ alone.
  if (done != total && lastMs_ >= 0 && now - lastMs_ < 50) return;
  lastMs_ = now;
  shown_ = true;
  std::fprintf(stderr, "\r%s %d/%d", label_, done, total);
  std::fflush(stderr);
}

}  // namespace vordane::cli
