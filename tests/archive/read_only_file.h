#pragma once
// A file this test process and the programs it starts may read but not write, also when the tests run as
// root, whom file modes do not stop: the file's mode becomes 0400 (with its folder's 0500, as on
// read-only media, when asked) and the process gives up the capabilities that let root past a file's
// mode, for the rest of its life (ctest runs each case in a process of its own; a case that needs them
// later in a process run by hand asks RootOverridesGone()).

#include <QString>

namespace vordane::test {

// Whether this process has given up root's file overrides for a read-only file.
bool RootOverridesGone();

class ReadOnlyFile {
 public:
  ReadOnlyFile(const QString& path, bool folderToo);
  // The folder is made writable again, so that the test's temporary folder can be removed.
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Empty when the file (and folder) are read-only now; else why not.
  const QString& error() const { return error_; }

 private:
  QString folder_;  // made read-only too; empty when not
  QString error_;
};

}  // namespace vordane::test
