#include "text/file_replace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <windows.h>

namespace vordane {

namespace {

// The C library error that stands for a Win32 one, so that file_io.cpp's messages name the cause: a
// file another program holds open (a CSV open in a spreadsheet) is a sharing violation, not an I/O error.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EBUSY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
      return ENOENT;
    default:
      return EIO;
  }
}

const wchar_t* Wide(const QString& path) { return reinterpret_cast<const wchar_t*>(path.utf16()); }

class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  void reset(HANDLE handle) {
    Close();
    handle_ = handle;
  }
  void Close() {
    if (valid()) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

// Why an existing file would not take a write now (another program holds it, it is read-only), or 0.
int ExistingFileRefusal(const QString& native) {
  const Handle file(::CreateFileW(Wide(native), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.valid() ? 0 : ErrnoOf(::GetLastError());
}

bool WriteAll(HANDLE file, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto part = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data() + done, part, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

// A new temporary file in the target's folder, removed again unless it was moved over the target.
class Replacement {
 public:
  explicit Replacement(const QString& path) {
    const QFileInfo info(path);
    outcome_.folder = info.absolutePath();
    if (info.exists() && !info.isFile()) {
      Fail(info.isDir() ? EISDIR : kNotRegularFileError);
      return;
    }
    target_ = QDir::toNativeSeparators(info.absoluteFilePath());
    const bool exists = info.exists();
    if (exists && Fail(ExistingFileRefusal(target_))) return;
    for (int attempt = 0; attempt < 100 && !file_.valid(); ++attempt) {
      temporary_ = target_ + QStringLiteral(".tmp-") + QString::number(QRandomGenerator::global()->generate64(), 36);
      file_.reset(
          ::CreateFileW(Wide(temporary_), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!file_.valid() && ::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    created_ = file_.valid();
    if (!created_) {
      const DWORD error = ::GetLastError();
      outcome_.temporaryRefused = exists && error == ERROR_ACCESS_DENIED;
      Fail(error == ERROR_FILE_EXISTS ? EEXIST : ErrnoOf(error));
    }
  }
  ~Replacement() {
    file_.Close();
    if (created_ && !moved_) ::DeleteFileW(Wide(temporary_));
  }
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  bool ok() const { return outcome_.error == 0; }
  // Records `error` (when not 0) as what stopped the write; true when there was one.
  bool Fail(int error) {
    if (error != 0 && outcome_.error == 0) outcome_.error = error;
    return error != 0;
  }
  bool Write(std::span<const std::uint8_t> bytes) {
    if (!ok()) return false;
    if (WriteAll(file_.get(), bytes)) return true;
    Fail(ErrnoOf(::GetLastError()));
    return false;
  }
  // Flushes the temporary file to the disk and moves it over the target.
  void Commit() {
    if (!ok()) return;
    if (!::FlushFileBuffers(file_.get())) {
      Fail(ErrnoOf(::GetLastError()));
      return;
    }
    file_.Close();  // a file open without sharing cannot be moved
    moved_ = ::MoveFileExW(Wide(temporary_), Wide(target_), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!moved_) Fail(ErrnoOf(::GetLastError()));
  }
  const FileReplacement& outcome() const { return outcome_; }

 private:
  FileReplacement outcome_;
  QString target_;
  QString temporary_;
  Handle file_;
  bool created_ = false;
  bool moved_ = false;
};

}  // namespace

FileReplacement ReplaceFileFrom(const QString& path, const ByteProducer& produce) {
  Replacement replacement(path);
  if (!replacement.ok()) return replacement.outcome();
  const bool produced =
      produce([&replacement](std::span<const std::uint8_t> bytes) { return replacement.Write(bytes); });
  if (!produced) replacement.Fail(ECANCELED);
  replacement.Commit();
  return replacement.outcome();
}

FileReplacement ReplaceFileWith(const QString& path, std::span<const std::uint8_t> bytes) {
  return ReplaceFileFrom(path, [bytes](const ByteSink& write) { return write(bytes); });
}

WritePath ResolveWritePath(const QString& path) {
  const QFileInfo info(path);
  if (info.exists() && !info.isFile()) return {info.isDir() ? EISDIR : kNotRegularFileError, path, false};
  return {0, info.absoluteFilePath(), info.exists()};
}

FileReplacement ProbeReplace(const QString& path) {
  // The temporary file is made and removed again, and an existing file must open for writing.
  const Replacement replacement(path);
  return replacement.outcome();
}

int CreateNewFile(const QString& path) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return 0;
  return QFileInfo::exists(path) || QFileInfo(path).isSymLink() ? EEXIST : EACCES;
}

}  // namespace vordane
