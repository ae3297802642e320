#pragma once
// What the user is told when Qt's SQL driver for an archive is missing: the remedy depends on the
// platform (a package to install on Linux; on Windows the build itself brings its drivers).

#include <QString>

#include "archive/archive_url.h"

namespace vordane {

QString MissingDriverMessage(const char* driver, ArchiveUrl::Engine engine);

}  // namespace vordane
