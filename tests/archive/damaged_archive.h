#pragma once
// Damage done to a real SQLite archive file, as a disk or a copy would do it, for the tests of what the
// program says about it. The archive must be closed: its pages all in the file, no write-ahead log.

#include <QString>

namespace vordane::test {

// Overwrites the middle one of the leaf pages that hold `object` (a table or an index of the archive)
// with bytes that no page holds. False with `error` set when the page cannot be found or written.
bool DamageLeafPage(const QString& path, const QString& object, QString* error);

// Overwrites `count` bytes of the file from `offset` with `byte`.
bool OverwriteBytes(const QString& path, qint64 offset, qint64 count, char byte, QString* error);

}  // namespace vordane::test
