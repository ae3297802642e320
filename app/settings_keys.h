#pragma once
// The per-user settings store of the program.

#include <QSettings>

namespace vordane {

// Whether the upload reads every model back and compares (装置 → 書き込み後に照合).
inline const QString kVerifyAfterWriteKey = QStringLiteral("Settings/VerifyAfterWrite");

inline QSettings ApplicationSettings() {
  return QSettings(QString::fromUtf8("アプリケーション ウィザードで生成されたローカル アプリケーション"),
                   QStringLiteral("set_vordane2022"));
}

}  // namespace vordane
