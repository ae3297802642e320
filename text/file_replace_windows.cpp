#include "text/file_replace.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>

namespace vordane {

// Windows: Qt's save file, which writes a temporary file and moves it over the target.
FileReplacement ReplaceFileFrom(const QString& path, const ByteProducer& produce) {
  FileReplacement outcome{0, false, QFileInfo(path).absolutePath()};
  const QFileInfo info(path);
  if (info.exists() && !info.isFile()) {
    outcome.error = info.isDir() ? EISDIR : EACCES;
    return outcome;
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    outcome.error = info.exists() ? EACCES : ENOENT;
    return outcome;
  }
  const bool produced = produce([&file, &outcome](std::span<const std::uint8_t> bytes) {
    const auto size = static_cast<qint64>(bytes.size());
    if (outcome.error == 0 && file.write(reinterpret_cast<const char*>(bytes.data()), size) == size) return true;
    outcome.error = EIO;
    return false;
  });
  if (!produced && outcome.error == 0) outcome.error = ECANCELED;
  if (outcome.error != 0 || !file.flush() || !file.commit()) {
    file.cancelWriting();
    if (outcome.error == 0) outcome.error = EIO;
  }
  return outcome;
}

FileReplacement ReplaceFileWith(const QString& path, std::span<const std::uint8_t> bytes) {
  return ReplaceFileFrom(path, [bytes](const ByteSink& write) { return write(bytes); });
}

WritePath ResolveWritePath(const QString& path) {
  const QFileInfo info(path);
  if (info.exists() && !info.isFile()) return {info.isDir() ? EISDIR : EACCES, path, false};
  return {0, info.absoluteFilePath(), info.exists()};
}

FileReplacement ProbeReplace(const QString& path) {
  FileReplacement outcome{0, false, QFileInfo(path).absolutePath()};
  const QFileInfo info(path);
  if (info.exists() && !info.isFile()) {
    outcome.error = info.isDir() ? EISDIR : EACCES;
    return outcome;
  }
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
    outcome.error = info.exists() ? EACCES : ENOENT;
    return outcome;
  }
  file.close();
  if (!info.exists()) file.remove();
  return outcome;
}

int CreateNewFile(const QString& path) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return 0;
  return QFileInfo::exists(path) || QFileInfo(path).isSymLink() ? EEXIST : EACCES;
}

}  // namespace vordane
