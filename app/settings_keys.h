#pragma once
// The per-user settings store of the program.

#include <QSettings>

namespace vordane {

inline QSettings ApplicationSettings() {
  return QSettings(QString::fromUtf8("アプリケーション ウィザードで生成されたローカル アプリケーション"),
                   QStringLiteral("set_vordane2022"));
}

}  // namespace vordane
