#pragma once
// Reading and writing whole files with the program's file messages (%1 is the file's full path).

#include <QString>
#include <cstdint>
#include <span>
#include <vector>

namespace vordane {

struct FileOutcome {
  bool ok = true;
  QString message;  // the text to show when !ok

  static FileOutcome Success() { return {}; }
  static FileOutcome Failure(QString text) { return {false, std::move(text)}; }
};

// The message for a failure of the file system with the C library error `error`.
QString FileSystemErrorMessage(int error, const QString& path);

// Reads the whole file into `bytes`.
FileOutcome ReadWholeFile(const QString& path, std::vector<std::uint8_t>& bytes);

// Writes through a temporary file beside the target, renamed over it only when complete, so a
// failed write leaves the previous file untouched and no partial file behind.
FileOutcome WriteWholeFile(const QString& path, std::span<const std::uint8_t> bytes);

}  // namespace vordane
