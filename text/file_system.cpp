#include "text/file_system.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdlib>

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

int ReplaceRefusal(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat entry {};
  if (::lstat(name.constData(), &entry) != 0) return 0;  // nothing there yet; the write reports its own errors
  if (S_ISLNK(entry.st_mode)) {
    struct stat folder {};
    const QByteArray folderName = QFile::encodeName(QFileInfo(path).absolutePath());
    const bool sharedSticky = ::stat(folderName.constData(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
                              (folder.st_mode & S_IWOTH) != 0;
    if (sharedSticky && entry.st_uid != ::geteuid() && entry.st_uid != folder.st_uid) return EACCES;
    if (::stat(name.constData(), &entry) != 0) return 0;  // a dangling link: the write reports it
  }
  return S_ISREG(entry.st_mode) ? 0 : NotRegularError(entry.st_mode);
}

int WriteProbeError(const QString& path) {
  if (const int refusal = ReplaceRefusal(path); refusal != 0) return refusal;
  const QByteArray name = QFile::encodeName(path);
  // An existing file must open for writing, as the save asks of it before it starts;
  const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
  } else if (errno != ENOENT) {
    return errno;
  }
  // and the folder it really lives in must take a new file, since the save writes its temporary file there.
  const QFileInfo target(path);
  const QString folder = QFileInfo(target.exists() ? target.canonicalFilePath() : target.absoluteFilePath()).absolutePath();
  QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.write-probe-XXXXXX"));
  const int probeFd = ::mkostemp(probe.data(), O_CLOEXEC);
  if (probeFd < 0) return errno;
  ::unlink(probe.constData());
  ::close(probeFd);
  return 0;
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

int ReplaceRefusal(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists() || info.isFile()) return 0;
  return info.isDir() ? EISDIR : EACCES;
}

int WriteProbeError(const QString& path) {
  if (const int refusal = ReplaceRefusal(path); refusal != 0) return refusal;
  const bool existed = QFileInfo::exists(path);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return existed ? EACCES : ENOENT;
  file.close();
  if (!existed) file.remove();
  return 0;
}

#endif

}  // namespace vordane
