/*
 * Looks for a ModemManager process, reads the udev record of the device's port, and turns the two
 * answers into a warning text or nullopt. The Windows branch compiles only a version that returns
 * nullopt. Elsewhere both checks take their root folder from SystemFolders and read through one
 * helper that gives empty data when a file can't be opened, so an unreadable file counts as no
 * match.
 */
#include "device/modem_manager_check.h"

#ifdef Q_OS_WIN

namespace vordane {

// ModemManager is a Linux service: on Windows there is nothing to find or warn about.
std::optional<std::string> ModemManagerWarning(const std::string&, const SystemFolders&) { return std::nullopt; }

}  // namespace vordane

#else

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QDir>
#include <QFile>

namespace vordane {
namespace {

QByteArray ReadSmallFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.read(64 * 1024);
}

}  // namespace

bool ModemManagerRunning(const SystemFolders& folders) {
  const QDir proc(QString::fromStdString(folders.proc));
  // A process may end between the listing and the read; its comm file then reads as empty and the
  // search goes on.
  for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool isProcess = false;
    entry.toLong(&isProcess);
    if (isProcess && ReadSmallFile(proc.filePath(entry + QStringLiteral("/comm"))).trimmed() == "ModemManager") {
      return true;
    }
  }
  return false;
}

bool PortIgnoredByModemManager(const std::string& devicePath, const SystemFolders& folders) {
  struct stat status {};
  // stat follows links, so a link to the port leads to the real node, whose numbers name the
  // record: 166 and 0 give c166:0.
  if (::stat(devicePath.c_str(), &status) != 0 || !S_ISCHR(status.st_mode)) return false;
  // udev keeps a device's properties in c<major>:<minor>, one "E:NAME=value" line each.
  const QString name = QStringLiteral("c%1:%2").arg(major(status.st_rdev)).arg(minor(status.st_rdev));
  const QByteArray data = ReadSmallFile(QDir(QString::fromStdString(folders.udevData)).filePath(name));
  for (const QByteArray& line : data.split('\n')) {
    if (line.trimmed() == "E:ID_MM_DEVICE_IGNORE=1") return true;
  }
  return false;
}

std::optional<std::string> ModemManagerWarning(const std::string& devicePath, const SystemFolders& folders) {
  if (!ModemManagerRunning(folders) || PortIgnoredByModemManager(devicePath, folders)) return std::nullopt;
  return "ModemManager が動いていて、装置のポート " + devicePath +
         " を調べることがあります (装置に AT コマンドが送られ、通信が乱れます)。udev 規則 " + kDeviceUdevRuleFile +
         " を /etc/udev/rules.d/ に置き、udevadm control --reload を実行して装置を接続し直してください。";
}

}  // namespace vordane

#endif
