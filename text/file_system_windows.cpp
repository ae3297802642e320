#include "text/file_system.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <windows.h>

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

// Windows' file times begin in 1601: only a file of that very instant has no time.
QDateTime FileModified(const QString& path) { return QFileInfo(path).lastModified(); }

namespace {

// The volume and the file's index on it, which every name of the file shares.
std::optional<std::pair<DWORD, ULONGLONG>> FileIdentity(const QString& path) {
  const HANDLE file = ::CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(file, &info) != 0;
  ::CloseHandle(file);
  if (!known) return std::nullopt;
  return std::pair{info.dwVolumeSerialNumber, (ULONGLONG{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

}  // namespace

bool SameFile(const QString& a, const QString& b) {
  const auto first = FileIdentity(a);
  return first && first == FileIdentity(b);
}

// Windows has no disk quotas of its own error.
bool DiskFullError(int error) { return error == ENOSPC || error == EFBIG; }

// A folder's read-only attribute does not stop new files on Windows: a file made there and removed tells.
bool FolderWritable(const QString& folder) {
  QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("write-probe-XXXXXX")));
  return probe.open();
}

}  // namespace vordane
