#pragma once
// The operating system's side of whole-file reads: which paths may be read, decided in this one place
// for every file the program opens (file_replace.h is the side of writes).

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

}  // namespace vordane
