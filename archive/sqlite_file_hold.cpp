#include "archive/sqlite_file_hold.h"

#include <QFileInfo>
#include <map>
#include <mutex>

namespace vordane {
namespace {

struct HeldFile {
  int connections = 0;
  SqliteFileCheck check;  // when the first of them opened it
};

// Guarded by HeldMutex(): connections open on several threads (an export's own, the window's).
std::map<QString, HeldFile>& HeldFiles() {
  static std::map<QString, HeldFile> files;
  return files;
}

std::mutex& HeldMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

SqliteFileCheck SqliteFileHold::Hold(const QString& path) {
  Release();
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();  // empty for a file not there yet
  const QString key = canonical.isEmpty() ? info.absoluteFilePath() : canonical;
  const std::lock_guard<std::mutex> lock(HeldMutex());
  HeldFile& held = HeldFiles()[key];
  // Checked under the lock, so that no other thread's connection opens the file meanwhile.
  if (held.connections == 0) held.check = CheckSqliteFile(path);
  ++held.connections;
  key_ = key;
  return held.check;
}

void SqliteFileHold::Release() {
  if (key_.isEmpty()) return;
  const std::lock_guard<std::mutex> lock(HeldMutex());
  const auto held = HeldFiles().find(key_);
  if (held != HeldFiles().end() && --held->second.connections == 0) HeldFiles().erase(held);
  key_.clear();
}

}  // namespace vordane
