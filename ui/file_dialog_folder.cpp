#include "ui/file_dialog_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vordane {

QString FileDialogFolder(const QString& proposedName, const QString& startFolder) {
  const QFileInfo proposed(proposedName);
  if (!proposedName.isEmpty() && proposed.isAbsolute() && QFileInfo(proposed.absolutePath()).isDir()) {
    return proposed.absolutePath();
  }
  if (!startFolder.isEmpty() && QFileInfo(startFolder).isDir()) return startFolder;
  return DefaultFileDialogFolder();
}

QString DefaultFileDialogFolder() {
#ifndef Q_OS_WIN
  const QString working = QDir::currentPath();
  if (QDir(working) != QDir(QCoreApplication::applicationDirPath())) return working;
#endif
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

}  // namespace vordane
