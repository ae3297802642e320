#include "text/file_io.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>

#include "text/file_system.h"

namespace vordane {

QString FileSystemErrorMessage(int error, const QString& path) {
  const char* text = nullptr;
  switch (error) {
    case ENOENT:
      text = "%1 が見つかりませんでした。";
      break;
    case ENAMETOOLONG:
    case ENOTDIR:
    case EINVAL:
    case ELOOP:
      text = "%1 に正しくないパスが含まれています。";
      break;
    case EMFILE:
    case ENFILE:
      text = "開いているファイルが多すぎるため、%1 を開けませんでした。";
      break;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      text = "%1 へのアクセスは拒否されました。";
      break;
    case EMLINK:
      text = "%1 を作成できませんでした。そのディレクトリはいっぱいです。";
      break;
    case EIO:
      text = "%1 へのアクセス中にハードウェア I/O エラーが報告されました。";
      break;
    case ETXTBSY:
    case EBUSY:
      text = "%1 へのアクセス中に共有違反が発生しました。";
      break;
    case ENOLCK:
    case EDEADLK:
      text = "%1 へのアクセス中にロック違反が発生しました。";
      break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      text = "%1 へのアクセス中にディスクがいっぱいになりました。";
      break;
    default:
      text = "%1 へのアクセス中に不明なエラーが発生しました。";
      break;
  }
  return QString::fromUtf8(text).arg(path);
}

QString UnexpectedFormatMessage() { return QString::fromUtf8("予期しないファイル形式です。"); }

FileOutcome ReadWholeFile(const QString& path, std::vector<std::uint8_t>& bytes, qint64 largest) {
  RegularFileRead read = ReadRegularFile(path, largest);
  if (read.error != 0) return FileOutcome::Failure(FileSystemErrorMessage(read.error, path));
  if (read.tooLarge) return FileOutcome::Failure(UnexpectedFormatMessage());
  bytes = std::move(read.bytes);
  return FileOutcome::Success();
}

namespace {

// Why a save could not begin. The target has not been touched: only its temporary file failed.
QString SaveStartFailureMessage(const QString& path, int error) {
  const QFileInfo target(path);
  if (!target.absoluteDir().exists()) return FileSystemErrorMessage(ENOENT, path);
  const bool folderRefuses =
      target.exists() && target.isWritable() && (error == EACCES || error == EPERM || error == EROFS);
  if (!folderRefuses) return FileSystemErrorMessage(error, path);
  return TemporaryFileRefusedMessage(QFileInfo(target.canonicalFilePath()).absolutePath(), path);
}

}  // namespace

QString TemporaryFileRefusedMessage(const QString& folder, const QString& path) {
  return QString::fromUtf8("フォルダー %1 に一時ファイルを作成できないため、保存できませんでした。%2 は変更されていません。"
                           "別のフォルダーに保存してください。")
      .arg(folder, path);
}

FileOutcome WriteWholeFile(const QString& path, std::span<const std::uint8_t> bytes) {
  if (const int refusal = ReplaceRefusal(path); refusal != 0) {
    return FileOutcome::Failure(FileSystemErrorMessage(refusal, path));
  }
  // No direct-write fallback: writing into the target itself would leave it cut short by a full disk
  // or a kill, which is the very damage the temporary file is there to prevent.
  QSaveFile file(path);
  errno = 0;
  if (!file.open(QIODevice::WriteOnly)) {
    return FileOutcome::Failure(SaveStartFailureMessage(path, errno != 0 ? errno : EACCES));
  }
  errno = 0;
  const qint64 written = file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  // Flushed here: commit() renames even when its own last flush failed, and a file that fits the
  // write buffer fails only there, on a full disk for one.
  if (written != static_cast<qint64>(bytes.size()) || !file.flush() || !file.commit()) {
    const int error = errno;
    file.cancelWriting();
    return FileOutcome::Failure(FileSystemErrorMessage(error != 0 ? error : EIO, path));
  }
  return FileOutcome::Success();
}

FileOutcome CheckWritable(const QString& path) {
  const int error = WriteProbeError(path);
  return error == 0 ? FileOutcome::Success() : FileOutcome::Failure(SaveStartFailureMessage(path, error));
}

}  // namespace vordane
