#pragma once
// The earlier read a log read of only the new records builds on: the device's last read in the archive.

#include <QString>

#include "archive/archive.h"

namespace vordane {

// The last read of `device` in the archive at `url`; an empty one, with `why` saying why for the
// status line, when the archive holds none or cannot be opened or read. An SQLite file that does not
// exist yet is not made.
StoredRead LastReadOf(const QString& url, const ArchivedDevice& device, QString* why);

}  // namespace vordane
