#include "text/file_system.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>

namespace vordane {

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

FileHead ReadFileHead(const QString& path, std::size_t count) {
  FileHead head;
  const QFileInfo info(path);
  if (!info.exists()) {
    head.error = ENOENT;
    return head;
  }
  QFile file(path);
  head.writable = info.isFile() && file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
  if (!head.writable && !file.open(QIODevice::ReadOnly)) {
    head.error = EACCES;
    return head;
  }
  head.size = file.size();
  const QByteArray bytes = file.read(static_cast<qint64>(count));
  head.regular = info.isFile() && file.error() == QFileDevice::NoError;
  head.bytes.assign(bytes.begin(), bytes.end());
  return head;
}

std::int64_t FileBytes(const QString& path) {
  const QFileInfo info(path);
  return info.exists() ? info.size() : -1;
}

// Windows has no disk quotas of its own error.
bool DiskFullError(int error) { return error == ENOSPC || error == EFBIG; }

// A folder's read-only attribute does not stop new files on Windows: a file made there and removed tells.
bool FolderWritable(const QString& folder) {
  QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("write-probe-XXXXXX")));
  return probe.open();
}

}  // namespace vordane
