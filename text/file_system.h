#pragma once
// The operating system's side of whole-file reads: which paths may be read, decided in this one place
// for every file the program opens (file_replace.h is the side of writes).

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

namespace vordane {

struct RegularFileRead {
  int error = 0;          // the C library error that stopped the read, or 0
  bool tooLarge = false;  // the file holds more than the largest size asked for
  std::vector<std::uint8_t> bytes;
};

// Reads a regular file of at most `largest` bytes. A folder is refused with EISDIR and any other kind
// of file (FIFO, device, socket) with EACCES, both before the file is opened for reading, so that
// nothing ever waits for a writer or reads an endless device; a larger file is not read at all.
RegularFileRead ReadRegularFile(const QString& path, std::int64_t largest);

// The first bytes of a file and what this user may do with it, looked at without waiting on a FIFO.
struct FileHead {
  int error = 0;          // why the file could not be opened (ENOENT: there is none), or 0
  bool writable = false;  // it opens for writing too
  bool regular = false;   // a regular file whose first bytes were read
  std::int64_t size = 0;
  std::vector<std::uint8_t> bytes;  // at most the count asked for
};
FileHead ReadFileHead(const QString& path, std::size_t count);

// The size of the file at `path`, -1 when there is none.
std::int64_t FileBytes(const QString& path);

// When the file at `path` was last written; invalid when there is no such file. A file written at the
// very start of 1970 (UTC) has that time, for which QFileInfo gives none.
QDateTime FileModified(const QString& path);

// Whether `a` and `b` name one existing file: the same name, a link to it, or a hard link. False when
// either is missing.
bool SameFile(const QString& a, const QString& b);

// Whether the C library error `error` says that the disk, or the user's share of it, is full.
bool DiskFullError(int error);

// Whether this user may make files in `folder`.
bool FolderWritable(const QString& folder);

}  // namespace vordane
