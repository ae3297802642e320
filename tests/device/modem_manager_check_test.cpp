// The ModemManager check against folders laid out as /proc and /run/udev/data are, with a real
// pseudo-terminal standing for the device's port.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "device/modem_manager_check.h"

namespace vordane::test {
namespace {

// Lays out a throwaway process folder and udev folder for each case and checks when
// ModemManagerWarning returns a text. The port is a real pseudo-terminal because the udev file's
// name comes from the device number of an existing node. WriteText creates missing parent folders,
// so a case needs no setup beyond its file contents.
void WriteText(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

TEST(ModemManagerCheck, WarnsOnlyWhenItRunsAndThePortIsNotMarked) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  // ptsname returns a pointer to a static buffer, so the name is copied; the path exists while the
  // master stays open.
  const std::string port = ::ptsname(master);
  struct stat status {};
  ASSERT_EQ(::stat(port.c_str(), &status), 0);
  // A character device's file is named after its major and minor number, such as c136:5. They come
  // from st_rdev, the device the node stands for.
  const QString udevName = QStringLiteral("c%1:%2").arg(major(status.st_rdev)).arg(minor(status.st_rdev));

  struct Case {
    const char* what;
    QByteArray comm;      // the comm of process 731, empty for no such process
    QByteArray udevData;  // the port's udev data, empty for none
    bool warns;
  };
  const Case cases[] = {
      {"not running", "bash\n", "", false},
      {"running, port unmarked", "ModemManager\n", "E:ID_VENDOR=x\n", true},
      {"running, no udev data", "ModemManager\n", "", true},
      {"running, port marked", "ModemManager\n", "S:serial/by-id/x\nE:ID_MM_DEVICE_IGNORE=1\nE:ID_BUS=usb\n", false},
      {"running, mark switched off", "ModemManager\n", "E:ID_MM_DEVICE_IGNORE=0\n", true},
      {"a name that only starts alike", "ModemManagerX\n", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder per case keeps one case's udev file from reaching the next.
    const QTemporaryDir root;
    const SystemFolders folders{root.filePath(QStringLiteral("proc")).toStdString(),
                                root.filePath(QStringLiteral("udev")).toStdString()};
    WriteText(root.filePath(QStringLiteral("proc/1/comm")), "systemd\n");
    WriteText(root.filePath(QStringLiteral("proc/self/comm")), "ModemManager\n");  // not a process number
    WriteText(root.filePath(QStringLiteral("proc/731/comm")), c.comm);
    // An empty entry leaves the file out, so the check meets a missing file and not an empty one.
    if (!c.udevData.isEmpty()) WriteText(root.filePath(QStringLiteral("udev/") + udevName), c.udevData);
    const std::optional<std::string> warning = ModemManagerWarning(port, folders);
    EXPECT_EQ(warning.has_value(), c.warns);
    if (warning) {
      EXPECT_NE(warning->find(port), std::string::npos);
      EXPECT_NE(warning->find("res/udev/60-vordane-device.rules"), std::string::npos);
    }
  }
  ::close(master);
}

}  // namespace
}  // namespace vordane::test
