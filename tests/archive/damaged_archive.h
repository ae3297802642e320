#pragma once
// Damage done to a real archive, as a disk or a copy would do it, for the tests of what the program says
// about it. For a file's pages the archive must be closed: its pages all in the file, no write-ahead log.

#include <QString>
#include <initializer_list>
#include <utility>

namespace vordane::test {

// Overwrites the middle one of the leaf pages that hold `object` (a table or an index of the archive)
// with bytes that no page holds. False with `error` set when the page cannot be found or written.
bool DamageLeafPage(const QString& path, const QString& object, QString* error);

// Overwrites `count` bytes of the file from `offset` with `byte`.
bool OverwriteBytes(const QString& path, qint64 offset, qint64 count, char byte, QString* error);

// Flips bits of the stored bytes of the record numbered `id` in the archive at `url` (either engine),
// past the program: each pair is an offset into the 700 bytes and the bits to flip there. Its digest and
// every column stay as they were. False with `error` set when the record cannot be read or written.
bool FlipRecordBits(const QString& url, qint64 id, std::initializer_list<std::pair<int, unsigned char>> flips,
                    QString* error);

}  // namespace vordane::test
