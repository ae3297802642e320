#include "text/file_system.h"

#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vordane {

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

FileHead ReadFileHead(const QString& path, std::size_t count) {
  FileHead head;
  const QByteArray name = QFile::encodeName(path);
  // Without blocking on a named pipe; a regular file ignores it.
  constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  const int writable = ::open(name.constData(), O_RDWR | kFlags);
  const Descriptor file(writable >= 0 ? writable : ::open(name.constData(), O_RDONLY | kFlags));
  if (file.get() < 0) {
    head.error = errno;
    return head;
  }
  head.writable = writable >= 0;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return head;
  head.size = info.st_size;
  head.bytes.resize(count);
  const ssize_t got = ::pread(file.get(), head.bytes.data(), count, 0);
  head.regular = S_ISREG(info.st_mode) && got >= 0;
  head.bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return head;
}

std::int64_t FileBytes(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_size : -1;
}

QDateTime FileModified(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return {};
  return QDateTime::fromMSecsSinceEpoch(qint64{info.st_mtim.tv_sec} * 1000 + info.st_mtim.tv_nsec / 1000000,
                                        QTimeZone::utc());
}

bool SameFile(const QString& a, const QString& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
         ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool DiskFullError(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

bool FolderWritable(const QString& folder) { return ::access(QFile::encodeName(folder).constData(), W_OK) == 0; }

}  // namespace vordane
