#include <QFile>

#include "tests/archive/read_only_file.h"

namespace vordane::test {

// Windows keeps a file from being written by its read-only attribute, which Qt sets when the owner's
// write permission goes. A folder's attribute does not stop new files there: such a folder cannot be had.
ReadOnlyFile::ReadOnlyFile(const QString& path, bool folderToo) {
  if (folderToo) {
    error_ = QStringLiteral("Windows has no folder that refuses new files by its attributes");
    return;
  }
  if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser)) error_ = QStringLiteral("no read-only attribute");
}

ReadOnlyFile::~ReadOnlyFile() = default;

}  // namespace vordane::test
