#pragma once
// What every device command of vordanectl shares: the device's options applied (parsed_args.h reads
// them), finding and identifying the device (or the built-in simulated one), messages gathered into one
// line, and progress on stderr when it is a terminal.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/parsed_args.h"
#include "archive/sql_messages.h"
#include "device/device_link.h"
#include "device/discovery.h"
#include "sim/demo_device.h"

namespace vordane::cli {

// Gathers what the core reports; vordanectl never asks a question, so every confirmation is yes.
class GatheringReporter : public Reporter {
 public:
  void Warn(const std::string& message) override { messages_.push_back(message); }
  bool ConfirmOkCancel(const std::string&) override { return true; }
  // Everything reported so far in one line, or `fallback` when nothing was.
  QString OneLine(const char* fallback) const;
  // Prints what was reported, one line each, for a command that succeeded all the same.
  void PrintNotes() const;
  // Forgets what was reported, once a step has succeeded and its notes are no news.
  void Clear() { messages_.clear(); }

 private:
  std::vector<std::string> messages_;
};

// Where the device commands look for the device and how they open it: the system's serial ports in
// vordanectl, or another line given by whoever runs the commands. `clock`, when set, is the time the
// line keeps (DeviceLink::setClock).
struct DevicePorts {
  const PortCatalog& catalog;
  PortOpener& opener;
  DeviceLink::Clock clock = {};
};

// The system's serial ports.
DevicePorts& SystemPorts();

class DeviceSession {
 public:
  explicit DeviceSession(DevicePorts& ports) : ports_(ports) {}

  // Applies --timeout, --write-timeout and --trace, then connects to --port, to the demo's device with
  // --demo (the two together are a usage error), or scans for the device. Returns kExitOk or the exit
  // code to end the command with (the message has been printed).
  int Open(const Command& command, const ParsedArgs& args);

  DeviceLink& link() { return link_; }
  GatheringReporter& reporter() { return reporter_; }
  // What was reported in one line, or `fallback`; a device unplugged meanwhile is named too, also when
  // it was a query that met the unplug.
  int Fail(const char* fallback);
  // What was reported, then `what` failed, in one line.
  int FailWith(const char* what);

 private:
  DevicePorts& ports_;
  GatheringReporter reporter_;
  std::unique_ptr<sim::DemoDevice> demo_;  // outlives the link, which talks to it
  DeviceLink link_{reporter_};
  // With --trace, the SQL drivers' own messages go into the trace too (sql_messages.h).
  std::optional<SqlMessageRoute> sqlMessages_;
};

// A line on stderr that says what a command did, only when stderr is a terminal (as the progress).
void ShowStatus(const std::string& text);

// "label done/total" on stderr, rewritten in place at most every 50 ms, only when stderr is a
// terminal; the line is ended when the object goes.
class ProgressLine {
 public:
  explicit ProgressLine(const char* label);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  void Show(int done, int total);

 private:
  const char* label_;
  bool terminal_;
  bool shown_ = false;
  long long lastMs_ = -1;
};

}  // namespace vordane::cli
