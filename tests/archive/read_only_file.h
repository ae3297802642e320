#pragma once
// A file this test process and the programs it starts may read but not write, also when the tests run as
// root, whom file modes do not stop: the file's mode becomes 0400 and the process gives up the
// capabilities that let root write any file, for the rest of its life (ctest runs each case in a
// process of its own).

#include <QString>

namespace vordane::test {

// False with `error` set when the file or the process cannot be made so.
bool MakeReadOnly(const QString& path, QString* error);

}  // namespace vordane::test
