#include "archive/last_read.h"

namespace vordane {

StoredRead LastReadOf(const QString& url, const ArchivedDevice& device, QString* why) {
  QString error;
  // Only a read is to be made: an SQLite file that is not there yet is not made for it.
  const std::optional<ArchiveUrl> parsed = ParseArchiveUrl(url, &error);
  if (parsed && !ArchiveIsThere(*parsed)) {
    *why = QStringLiteral("履歴にこの装置の前回の読み込みがありません");
    return {};
  }
  const std::unique_ptr<Archive> archive = Archive::Open(url, &error);
  if (!archive) {
    *why = QStringLiteral("履歴を開けません: ") + error;
    return {};
  }
  std::optional<StoredRead> read = archive->LastRead(device);
  if (!read) {
    *why = QStringLiteral("履歴から前回の読み込みを読めません: ") + archive->lastError();
    return {};
  }
  if (read->damaged) {
    *why = QStringLiteral("履歴の前回の読み込みが壊れています");
  } else if (read->count() == 0) {
    *why = QStringLiteral("履歴にこの装置の前回の読み込みがありません");
  }
  return std::move(*read);
}

}  // namespace vordane
