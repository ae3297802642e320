/*
 * Keeps the recently used files, newest first and without duplicates, and makes their menu texts.
 * The constructor loads the list from the settings; Add and Remove change it and write it back at
 * once. In memory paths use '/', in the settings and the menu the platform's separators.
 */
#include "app/recent_file_list.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "ui/settings_keys.h"

namespace vordane {
namespace {

constexpr int kMenuTextLength = 30;
const QString kSection = QStringLiteral("Recent File List");

QString EntryKey(int index) { return QStringLiteral("File%1").arg(index + 1); }

// Shortens a path for the menu: the whole path when it fits, else the first folder, an ellipsis and as
// many trailing components as fit, and at least the file name.
QString AbbreviatePath(const QString& path) {
  const QString native = QDir::toNativeSeparators(path);
  if (native.size() <= kMenuTextLength) return native;
  const QChar separator = QDir::separator();
  const QStringList parts = native.split(separator);
  QString tail = parts.constLast();
  const QString head = parts.size() > 2 ? parts[0] + separator + parts[1] + separator : QString();
  const QString ellipsis = QStringLiteral("...") + separator;
  // Stops before parts[1], which head already holds. For /home/user/projects/specs/model.txt (35
  // characters), "specs" fits with 25 in all, "projects" would make 34, so the result is
  // /home/.../specs/model.txt.
  for (qsizetype i = parts.size() - 2; i > 1; --i) {
    const QString longer = parts[i] + separator + tail;
    if (head.size() + ellipsis.size() + longer.size() > kMenuTextLength) break;
    tail = longer;
  }
  if (head.size() + ellipsis.size() + tail.size() <= kMenuTextLength) return head + ellipsis + tail;
  return tail;
}

}  // namespace

RecentFileList::RecentFileList() {
  QSettings settings = ApplicationSettings();
  settings.beginGroup(kSection);
  for (int i = 0; i < kCapacity; ++i) {
    const QString file = QDir::fromNativeSeparators(settings.value(EntryKey(i)).toString());
    // Gaps and duplicates are skipped, so later entries move up.
    if (!file.isEmpty() && !files_.contains(file)) files_.append(file);
  }
}

void RecentFileList::Add(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  // Removing first makes a known file move to the front instead of appearing twice.
  files_.removeAll(absolute);
  files_.prepend(absolute);
  while (files_.size() > kCapacity) files_.removeLast();
  Write();
}

void RecentFileList::Remove(const QString& path) {
  if (files_.removeAll(QFileInfo(path).absoluteFilePath()) > 0) Write();
}

QString RecentFileList::MenuText(int index) const {
  // '&' in a path would otherwise be taken as a mnemonic.
  QString text = AbbreviatePath(files_.value(index));
  text.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return QStringLiteral("&%1 %2").arg(index + 1).arg(text);
}

void RecentFileList::Write() const {
  QSettings settings = ApplicationSettings();
  settings.beginGroup(kSection);
  for (int i = 0; i < kCapacity; ++i) {
    if (i < files_.size()) {
      settings.setValue(EntryKey(i), QDir::toNativeSeparators(files_[i]));
    } else {
      // Clears what a longer list left behind; otherwise removed files would return at the next
      // start.
      settings.remove(EntryKey(i));
    }
  }
}

}  // namespace vordane
