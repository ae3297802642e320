#include "text/file_replace.h"
#include "text/file_replace_posix.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <utility>
#include <QRandomGenerator>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vordane {

namespace {

// Links followed from the name the user gave to the file they stand for.
constexpr int kMostLinks = 8;

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

QByteArray FolderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray NameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

// Where a write to a path goes: its real folder and its name there, with the links resolved.
struct Target {
  int error = 0;
  QByteArray folder;
  QByteArray name;
  bool exists = false;
  mode_t mode = 0;  // of the existing file
};

Target Refused(int error) {
  Target target;
  target.error = error;
  return target;
}

Target Resolve(const QString& path) {
  QByteArray current = QFile::encodeName(QFileInfo(path).absoluteFilePath());
  for (int hop = 0;; ++hop) {
    Target target;
    target.folder = FolderOf(current);
    target.name = NameOf(current);
    struct stat entry {};
    if (::lstat(current.constData(), &entry) != 0) {
      if (errno != ENOENT) target.error = errno;
      return target;  // a new file: the folder's own errors come with the temporary file
    }
    if (S_ISLNK(entry.st_mode)) {
      // Only the user's own links and root's are followed: a link planted by someone else would turn
      // the write into one of the user's files that they chose.
      if (entry.st_uid != ::geteuid() && entry.st_uid != 0) return Refused(EACCES);
      if (hop == kMostLinks) return Refused(ELOOP);
      QByteArray link(PATH_MAX, '\0');
      const ssize_t size = ::readlink(current.constData(), link.data(), static_cast<std::size_t>(link.size()));
      if (size < 0) return Refused(errno);
      link.truncate(size);
      current = link.startsWith('/') ? link : target.folder + '/' + link;
      continue;
    }
    if (!S_ISREG(entry.st_mode)) return Refused(S_ISDIR(entry.st_mode) ? EISDIR : kNotRegularFileError);
    target.exists = true;
    target.mode = entry.st_mode;
    return target;
  }
}

// A new file beside `name` in `folder`, created so that no link and no existing file is ever opened.
int CreateTemporary(int folder, const QByteArray& name, QByteArray& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = name + ".tmp-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    const int fd = ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    done += static_cast<std::size_t>(count);
  }
  return true;
}

// An opened temporary file in the target's real folder, removed again unless it was renamed.
class Replacement {
 public:
  explicit Replacement(const QString& path) : target_(Resolve(path)) {
    outcome_.folder = QFile::decodeName(target_.folder);
    if (Fail(target_.error)) return;
    // A file the user may not write stays as it is, though its folder would let it be replaced.
    const QByteArray real = target_.folder + '/' + target_.name;
    if (target_.exists && ::access(real.constData(), W_OK) != 0) {
      Fail(errno);
      return;
    }
    folder_.reset(::open(target_.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder_.get() < 0) {
      Fail(errno);
      return;
    }
    file_.reset(CreateTemporary(folder_.get(), target_.name, temporary_));
    if (file_.get() < 0) {
      const int error = errno;
      outcome_.temporaryRefused = target_.exists && (error == EACCES || error == EPERM || error == EROFS);
      Fail(error);
      return;
    }
    // The replacement keeps the permissions of the file it replaces.
    if (target_.exists && ::fchmod(file_.get(), target_.mode & 07777) != 0) Fail(errno);
  }
  ~Replacement() {
    if (file_.get() >= 0 && !renamed_) ::unlinkat(folder_.get(), temporary_.constData(), 0);
  }
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  bool ok() const { return outcome_.error == 0; }
  int file() const { return file_.get(); }
  // Records `error` (when not 0) as what stopped the write; true when there was one.
  bool Fail(int error) {
    if (error != 0 && outcome_.error == 0) outcome_.error = error;
    return error != 0;
  }
  // Renames the temporary file over the target's name.
  void Commit() {
    if (!ok()) return;
    if (::renameat(folder_.get(), temporary_.constData(), folder_.get(), target_.name.constData()) != 0) {
      Fail(errno);
      return;
    }
    renamed_ = true;
    ::fsync(folder_.get());  // the rename itself on the disk; the file is whole either way
  }
  int ReleaseFile() { return file_.release(); }
  const FileReplacement& outcome() const { return outcome_; }

 private:
  Target target_;
  FileReplacement outcome_;
  Descriptor folder_;
  Descriptor file_;
  QByteArray temporary_;
  bool renamed_ = false;
};

}  // namespace

FileReplacement ReplaceFileWith(const QString& path, std::span<const std::uint8_t> bytes) {
  Replacement replacement(path);
  if (!replacement.ok()) return replacement.outcome();
  if (!WriteAll(replacement.file(), bytes) || ::fsync(replacement.file()) != 0) {
    replacement.Fail(errno != 0 ? errno : EIO);
    return replacement.outcome();
  }
  replacement.Commit();
  return replacement.outcome();
}

FileReplacement ReplaceFileFrom(const QString& path, const ByteProducer& produce) {
  Replacement replacement(path);
  if (!replacement.ok()) return replacement.outcome();
  const bool produced = produce([&replacement](std::span<const std::uint8_t> bytes) {
    if (!replacement.ok()) return false;
    if (WriteAll(replacement.file(), bytes)) return true;
    replacement.Fail(errno != 0 ? errno : EIO);
    return false;
  });
  if (!produced) replacement.Fail(ECANCELED);
  if (replacement.ok() && ::fsync(replacement.file()) != 0) replacement.Fail(errno != 0 ? errno : EIO);
  replacement.Commit();
  return replacement.outcome();
}

int OpenReplacedFile(const QString& path, FileReplacement& outcome) {
  Replacement replacement(path);
  replacement.Commit();
  outcome = replacement.outcome();
  return replacement.ok() ? replacement.ReleaseFile() : -1;
}

FileReplacement ProbeReplace(const QString& path) {
  // The temporary file is made and removed again; an existing file must open for writing too, since
  // the user asked to replace it and would expect that to fail where writing to it does.
  Replacement replacement(path);
  if (!replacement.ok()) return replacement.outcome();
  const Target target = Resolve(path);
  if (target.exists) {
    const QByteArray real = target.folder + '/' + target.name;
    const Descriptor existing(::open(real.constData(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (existing.get() < 0) replacement.Fail(errno);
  }
  return replacement.outcome();
}

WritePath ResolveWritePath(const QString& path) {
  const Target target = Resolve(path);
  return {target.error, QFile::decodeName(target.folder + '/' + target.name), target.exists};
}

int CreateNewFile(const QString& path) {
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

}  // namespace vordane
