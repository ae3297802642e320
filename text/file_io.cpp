#include "text/file_io.h"

#include <QDir>
#include <cerrno>

#include "text/file_replace.h"
#include "text/file_system.h"

namespace vordane {

QString ShownPath(const QString& path) { return QDir::toNativeSeparators(path); }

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
    case kNotRegularFileError:
      text = "%1 は通常のファイルではないため、書き込めません。";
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
    default:
      text = DiskFullError(error) ? "%1 へのアクセス中にディスクがいっぱいになりました。"
                                  : "%1 へのアクセス中に不明なエラーが発生しました。";
      break;
  }
  return QString::fromUtf8(text).arg(ShownPath(path));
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

// Why a write failed; the target has not been touched.
FileOutcome WriteFailure(const FileReplacement& replacement, const QString& path) {
  if (replacement.temporaryRefused) return FileOutcome::Failure(TemporaryFileRefusedMessage(replacement.folder, path));
  return FileOutcome::Failure(FileSystemErrorMessage(replacement.error, path));
}

}  // namespace

QString TemporaryFileRefusedMessage(const QString& folder, const QString& path) {
  return QString::fromUtf8(
             "フォルダー %1 に一時ファイルを作成できないため、保存できませんでした。%2 は変更されていません。"
             "別のフォルダーに保存してください。")
      .arg(ShownPath(folder), ShownPath(path));
}

FileOutcome WriteWholeFile(const QString& path, std::span<const std::uint8_t> bytes) {
  // No direct-write fallback: writing into the target itself would leave it cut short by a full disk
  // or a kill, which is the very damage the temporary file is there to prevent.
  const FileReplacement written = ReplaceFileWith(path, bytes);
  return written.error == 0 ? FileOutcome::Success() : WriteFailure(written, path);
}

FileOutcome WriteFileFrom(const QString& path, const ByteProducer& produce) {
  const FileReplacement written = ReplaceFileFrom(path, produce);
  if (written.error == ECANCELED) return FileOutcome::Failure(QString());
  return written.error == 0 ? FileOutcome::Success() : WriteFailure(written, path);
}

FileOutcome CheckWritable(const QString& path) {
  const FileReplacement probed = ProbeReplace(path);
  return probed.error == 0 ? FileOutcome::Success() : WriteFailure(probed, path);
}

}  // namespace vordane
