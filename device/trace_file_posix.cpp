#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "device/trace_file.h"
#include "text/file_replace_posix.h"

namespace vordane {

// The standard output or error as such, any other name replaced the way every file of the program is
// written, so that a planted link or a FIFO under that name is never opened.
std::FILE* OpenTraceFile(const std::string& path) {
  int fd = -1;
  if (path == "/dev/stdout" || path == "/dev/stderr") {
    fd = ::dup(path == "/dev/stdout" ? STDOUT_FILENO : STDERR_FILENO);
  } else {
    FileReplacement outcome;
    fd = OpenReplacedFile(QFile::decodeName(path.c_str()), outcome);
    if (fd < 0) errno = outcome.error;
  }
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "w");
  if (!file) ::close(fd);
  return file;
}

}  // namespace vordane
