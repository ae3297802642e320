#pragma once
// The recent-file list: at most 10 files, newest first, kept in the per-user settings under
// "Recent File List" / File1..File10 and written whenever it changes, with the system's separators
// ("C:\Users\..." on Windows); held with '/', as Qt names files.

#include <QString>
#include <QStringList>

namespace vordane {

class RecentFileList {
 public:
  static constexpr int kCapacity = 10;

  RecentFileList();

  const QStringList& files() const { return files_; }
  void Add(const QString& path);
  void Remove(const QString& path);

  // The menu text of entry `index`: "&1 name", the path shortened to 30 characters.
  QString MenuText(int index) const;

 private:
  void Write() const;
  QStringList files_;
};

}  // namespace vordane
