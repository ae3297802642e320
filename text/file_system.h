#pragma once
// The operating system's side of whole-file reads and writes: which paths may be read or replaced,
// decided in this one place for every file the program opens.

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

// The C library error that forbids replacing `path`, or 0. Refused: an existing target that is a
// folder (EISDIR) or not a regular file (EACCES), and a symbolic link in a world-writable sticky
// folder that belongs neither to this user nor to the folder's owner (EACCES), which the system's
// protected-links rule would not follow either.
int ReplaceRefusal(const QString& path);

// The C library error that would stop writing `path`, found without changing anything there: the
// refusals above, then an existing file opened for writing without truncation, then a new file
// created and removed again in the folder the file lives in. 0 when the write may go ahead.
int WriteProbeError(const QString& path);

}  // namespace vordane
