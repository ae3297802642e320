#pragma once
// What only a POSIX system gives to the writers of file_replace.h: a descriptor to write to.

#include <QString>

#include "text/file_replace.h"

namespace vordane {

// Puts a new empty file in place of `path` at once and gives back a descriptor for writing to it, or
// -1 with the reason in `outcome`. For a stream, such as a trace, that is written while the program runs.
int OpenReplacedFile(const QString& path, FileReplacement& outcome);

}  // namespace vordane
