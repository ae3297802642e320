#pragma once
// The per-user settings store of the program.

#include <QSettings>

namespace vordane {

// Whether the upload reads every model back and compares (装置 → 書き込み後に照合).
inline const QString kVerifyAfterWriteKey = QStringLiteral("Settings/VerifyAfterWrite");

// Whether the log viewer asks the device only for the records new since its last read in the archive
// (装置 → 新しい記録だけ読む); on unless the user turned it off.
inline const QString kReadNewRecordsOnlyKey = QStringLiteral("Settings/ReadNewRecordsOnly");

// Whether the log viewer stores what it reads in the inspection archive (its check box 履歴に保存).
inline const QString kStoreReadLogKey = QStringLiteral("Settings/StoreReadLog");
// The inspection archive's URL (see log/archive_url.h); missing: the program's own SQLite file.
inline const QString kArchiveUrlKey = QStringLiteral("Settings/ArchiveUrl");
// The history window's size and place.
inline const QString kHistoryGeometryKey = QStringLiteral("History/Geometry");
// The Cpk below which the capability table (検査履歴 → 工程能力) colours a step red, and below which yellow.
inline const QString kCpkRedBelowKey = QStringLiteral("History/CpkRedBelow");
inline const QString kCpkYellowBelowKey = QStringLiteral("History/CpkYellowBelow");

inline QSettings ApplicationSettings() {
  return QSettings(QString::fromUtf8("アプリケーション ウィザードで生成されたローカル アプリケーション"),
                   QStringLiteral("set_vordane2022"));
}

}  // namespace vordane
