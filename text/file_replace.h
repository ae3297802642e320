#pragma once
// The operating system's side of every write of a whole file, and of the trace's stream: one way for
// all of them. The bytes go into a new temporary file, created with O_EXCL | O_NOFOLLOW through a
// descriptor of the folder the target really lives in, and that file is renamed over the target's name,
// so nothing is ever written through a link and a failed or killed write leaves the target as it was.
//
// Before anything is written, an existing target that is not a regular file is refused (EISDIR for a
// folder, kNotRegularFileError for a FIFO, a device or a socket), and so is a symbolic link that belongs
// to another user (EACCES), in any folder. A link of this user or of root is resolved once, and the
// write happens in its real folder.

#include <QString>
#include <cstdint>
#include <functional>
#include <span>

namespace vordane {

// The refusal of a target that exists and is neither a regular file nor a folder (/dev/null, a FIFO):
// no C library error says that, and "access denied" would send the user to the file's permissions.
// Given where a C library error would be, and never one of them.
inline constexpr int kNotRegularFileError = -1;

struct FileReplacement {
  int error = 0;                  // the C library error that stopped the write, or 0
  bool temporaryRefused = false;  // the target exists and is writable, but its folder takes no new file
  QString folder;                 // the folder the target really lives in
};

// Replaces the file `path` with `bytes`, synced to the disk before the rename. A replaced file keeps its
// mode; a new one gets what the user's umask leaves of 0666.
FileReplacement ReplaceFileWith(const QString& path, std::span<const std::uint8_t> bytes);

// Hands one part of a file's bytes to the file; false when the write failed.
using ByteSink = std::function<bool(std::span<const std::uint8_t> bytes)>;
// Makes a file's bytes a part at a time, handing each to `write`; false to stop before the end.
using ByteProducer = std::function<bool(const ByteSink& write)>;

// As ReplaceFileWith, with the bytes made by `produce` while they are written, so that a large file
// never is in memory whole. A producer that stops (or whose write failed) leaves the target as it was
// and no temporary file; the outcome's error is then the write's, or ECANCELED when none failed.
FileReplacement ReplaceFileFrom(const QString& path, const ByteProducer& produce);

struct WritePath {
  int error = 0;        // why a write to the path would be refused, or 0
  QString path;         // the file a write goes to, links resolved
  bool exists = false;  // it is an existing regular file
};
// Where a write to `path` goes, with the refusals above, for a writer that must open the file itself
// (a database that others may have open too).
WritePath ResolveWritePath(const QString& path);

// Makes a new empty file at `path`, readable by its owner only where the system has such modes, never
// through a link and never over a file that is there already: 0, EEXIST when something is there, or the
// reason it failed. For a writer that fills the file itself (a new database).
int CreateNewFile(const QString& path);

// What would stop replacing `path`, found without changing anything there: the refusals above, an
// existing file that does not open for writing, a folder that takes no new file. error 0: it may go ahead.
FileReplacement ProbeReplace(const QString& path);

}  // namespace vordane
