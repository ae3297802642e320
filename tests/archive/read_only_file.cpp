#include "tests/archive/read_only_file.h"

#include <QFile>
#include <QtGlobal>

#ifdef Q_OS_WIN

namespace vordane::test {

// Windows keeps a file from being written by its read-only attribute, which Qt sets when the owner's
// write permission goes. A folder's attribute does not stop new files there: such a folder cannot be had.
ReadOnlyFile::ReadOnlyFile(const QString& path, bool folderToo) {
  if (folderToo) {
    error_ = QStringLiteral("Windows has no folder that refuses new files by its attributes");
    return;
  }
  if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser)) error_ = QStringLiteral("no read-only attribute");
}

ReadOnlyFile::~ReadOnlyFile() = default;

bool RootOverridesGone() { return false; }

}  // namespace vordane::test

#else

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace vordane::test {
namespace {

bool overridesGone = false;

// The capabilities that let root past a file's mode.
constexpr int kOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

QString Errno(const char* what) {
  return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// Out of the bounding set too, so that a program started from here (root again at its exec) lacks them.
QString DropOverrides() {
  for (const int capability : kOverrides) {
    if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) return Errno("PR_CAPBSET_DROP");
  }
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return Errno("capget");
  for (const int capability : kOverrides) {
    data[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
    data[CAP_TO_INDEX(capability)].permitted &= ~CAP_TO_MASK(capability);
  }
  if (::syscall(SYS_capset, &header, data) != 0) return Errno("capset");
  overridesGone = true;
  return {};
}

}  // namespace

bool RootOverridesGone() { return overridesGone; }

ReadOnlyFile::ReadOnlyFile(const QString& path, bool folderToo) {
  const QString folder = QFileInfo(path).absolutePath();
  if (::chmod(QFile::encodeName(path).constData(), 0400) != 0) {
    error_ = Errno("chmod");
    return;
  }
  if (folderToo) {
    if (::chmod(QFile::encodeName(folder).constData(), 0500) != 0) {
      error_ = Errno("chmod");
      return;
    }
    folder_ = folder;
  }
  if (::geteuid() == 0) error_ = DropOverrides();
}

ReadOnlyFile::~ReadOnlyFile() {
  if (!folder_.isEmpty()) ::chmod(QFile::encodeName(folder_).constData(), 0700);
}

}  // namespace vordane::test

#endif
