#pragma once
// vordanectl's commands. Each takes the words after its name and returns the exit code:
// 0 success, 1 a device, file or archive failure (one line on stderr), 2 a usage error, for `log`
// 3 when the records were read and written but could not be stored in the archive, and for `diff` 4
// when the two spec sets differ (for `archive limits` when limits in use differ from the approved ones).

#include <QStringList>
#include <functional>
#include <span>
#include <vector>

namespace vordane::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNotArchived = 3;
inline constexpr int kExitDifferent = 4;

struct Command {
  const char* name;
  const char* usage;  // the arguments, for the usage line
  std::function<int(const QStringList& args)> run;
};

// Prints "usage: vordanectl <name> <usage>" to stderr and returns kExitUsage; with the argument that
// is wrong, one line that names it before the usage.
int UsageError(const Command& command, const QString& wrong = {});
// Prints one UTF-8 line to stderr.
void Notice(const QString& message);
// Prints one UTF-8 line to stderr and returns kExitFailure.
int Failure(const QString& message);

std::span<const Command> FileCommands();
// Whether the command `name` paints pages, for which the application object must be a QGuiApplication.
bool PaintsPages(const QString& name);
// The device commands on the system's serial ports.
std::span<const Command> DeviceCommands();
struct DevicePorts;
// The device commands on `ports`, which must outlive them.
std::vector<Command> DeviceCommandsOn(DevicePorts& ports);
std::span<const Command> ArchiveCommands();

}  // namespace vordane::cli
