#include "text/file_system.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vordane {

#ifndef _WIN32
namespace {

int NotRegularError(mode_t mode) { return S_ISDIR(mode) ? EISDIR : EACCES; }

// Closes the descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads to the end of the file, at most `largest` + 1 bytes: one more than allowed proves the file
// too large even when it grew after its size was taken.
RegularFileRead ReadToEnd(int fd, std::size_t expected, std::size_t largest) {
  RegularFileRead result;
  std::vector<std::uint8_t>& bytes = result.bytes;
  bytes.resize(std::min(expected, largest) + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (used > largest) break;
      bytes.resize(std::min(used * 2, largest + 1));
    }
    const ssize_t count = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      result.error = errno;
      return result;
    }
    if (count == 0) break;
    used += static_cast<std::size_t>(count);
  }
  result.tooLarge = used > largest;
  bytes.resize(result.tooLarge ? 0 : used);
  return result;
}

}  // namespace

RegularFileRead ReadRegularFile(const QString& path, std::int64_t largest) {
  const QByteArray name = QFile::encodeName(path);
  RegularFileRead refused;
  struct stat info {};
  // Looked at before opening: opening a FIFO waits for a writer, and opening a device can act on it.
  if (::stat(name.constData(), &info) != 0) {
    refused.error = errno;
    return refused;
  }
  if (!S_ISREG(info.st_mode)) {
    refused.error = NotRegularError(info.st_mode);
    return refused;
  }
  // Non-blocking, and looked at again once open, in case the path was swapped for a FIFO meanwhile.
  const Descriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0) {
    refused.error = errno;
    return refused;
  }
  if (!S_ISREG(info.st_mode)) {
    refused.error = NotRegularError(info.st_mode);
    return refused;
  }
  if (info.st_size > largest) {
    refused.tooLarge = true;
    return refused;
  }
  return ReadToEnd(file.get(), static_cast<std::size_t>(info.st_size), static_cast<std::size_t>(largest));
}

#else

RegularFileRead ReadRegularFile(const QString& path, std::int64_t largest) {
  RegularFileRead result;
  const QFileInfo info(path);
  if (!info.exists()) {
    result.error = ENOENT;
  } else if (!info.isFile()) {
    result.error = info.isDir() ? EISDIR : EACCES;
  } else if (info.size() > largest) {
    result.tooLarge = true;
  } else {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      result.error = EACCES;
      return result;
    }
    const QByteArray data = file.read(largest + 1);
    result.tooLarge = data.size() > largest;
    if (file.error() != QFileDevice::NoError) result.error = EIO;
    if (!result.tooLarge) result.bytes.assign(data.begin(), data.end());
  }
  return result;
}

#endif

}  // namespace vordane
