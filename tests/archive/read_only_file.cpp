#include "tests/archive/read_only_file.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

namespace vordane::test {
namespace {

// The capabilities that let root past a file's mode.
constexpr int kOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

QString Errno(const char* what) {
  return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
}

}  // namespace

bool MakeReadOnly(const QString& path, QString* error) {
  if (::chmod(QFile::encodeName(path).constData(), 0400) != 0) {
    *error = Errno("chmod");
    return false;
  }
  if (::geteuid() != 0) return true;
  // Out of the bounding set, so that a program started from here (root again at its exec) lacks them too.
  for (const int capability : kOverrides) {
    if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) {
      *error = Errno("PR_CAPBSET_DROP");
      return false;
    }
  }
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) {
    *error = Errno("capget");
    return false;
  }
  for (const int capability : kOverrides) {
    data[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
    data[CAP_TO_INDEX(capability)].permitted &= ~CAP_TO_MASK(capability);
  }
  if (::syscall(SYS_capset, &header, data) != 0) {
    *error = Errno("capset");
    return false;
  }
  return true;
}

}  // namespace vordane::test
