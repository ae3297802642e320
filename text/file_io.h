#pragma once
// Reading and writing whole files with the program's file messages (%1 is the file's full path).

#include <QString>
#include <cstdint>
#include <span>
#include <vector>

#include "text/file_replace.h"

namespace vordane {

struct FileOutcome {
  bool ok = true;
  QString message;  // the text to show when !ok
  QString notice;   // with ok: what the user must know about a load that succeeded, or empty

  static FileOutcome Success() { return {}; }
  static FileOutcome Failure(QString text) { return {false, std::move(text), {}}; }
};

// No spec file comes near this size; a larger file is refused before it is read.
inline constexpr qint64 kLargestSpecFile = qint64{16} << 20;

// A path as messages show it: with the system's separators ("C:\Users\..." on Windows).
QString ShownPath(const QString& path);
// The message for a failure of the file system with the C library error `error`, or for a write refused
// with kNotRegularFileError (file_replace.h).
QString FileSystemErrorMessage(int error, const QString& path);
// The message for a file that is not laid out as the program expects.
QString UnexpectedFormatMessage();

// Reads the whole file into `bytes`. Only a regular file is read: a folder, FIFO or device is refused
// before it is opened for reading, so nothing blocks or fills memory; a file larger than `largest`
// bytes is refused with UnexpectedFormatMessage() without being read.
FileOutcome ReadWholeFile(const QString& path, std::vector<std::uint8_t>& bytes, qint64 largest = kLargestSpecFile);

// Writes through a temporary file in the target's folder, renamed over it only when complete, so a
// failed or killed write leaves the previous file untouched and no partial file behind, and nothing is
// written through a link (file_replace.h). A folder that refuses the temporary file stops the write with
// TemporaryFileRefusedMessage(); the target is never written in place. An existing target that is not a
// regular file, and a link that belongs to another user, are refused.
FileOutcome WriteWholeFile(const QString& path, std::span<const std::uint8_t> bytes);

// As WriteWholeFile, with the bytes made a part at a time by `produce` (file_replace.h) while they are
// written. A producer that stops leaves the target as it was and no file behind; the outcome is then a
// failure with an empty message, since the producer knows why it stopped.
FileOutcome WriteFileFrom(const QString& path, const ByteProducer& produce);

// The message for an existing file `path` that could not be replaced because its folder `folder`
// refuses new files: it names the folder and says the file is unchanged.
QString TemporaryFileRefusedMessage(const QString& folder, const QString& path);

// Whether WriteWholeFile could write `path`, asked before costly work whose result would go there:
// with the same messages, a folder that refuses the temporary file included. Nothing at the path changes.
FileOutcome CheckWritable(const QString& path);

}  // namespace vordane
