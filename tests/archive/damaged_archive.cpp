/*
 * Damages a stored archive either beneath SQLite, by overwriting a whole page in the file, or
 * through SQL, by flipping bits in one record's bytes. DamageLeafPage asks the database where an
 * object's pages lie and hands the place to OverwriteBytes. FlipRecordBits reads the bytes, alters
 * them and writes them back.
 */
#include "tests/archive/damaged_archive.h"

#include <QFile>
#include <QVariantList>

#include "tests/archive/archive_location.h"

namespace vordane::test {

bool OverwriteBytes(const QString& path, qint64 offset, qint64 count, char byte, QString* error) {
  QFile file(path);
  // ReadWrite keeps the existing contents, where WriteOnly alone would truncate the file. The
  // flush brings out write errors before the function returns.
  if (!file.open(QIODevice::ReadWrite) || !file.seek(offset) || file.write(QByteArray(count, byte)) != count ||
      !file.flush()) {
    *error = QStringLiteral("cannot overwrite %1: %2").arg(path, file.errorString());
    return false;
  }
  return true;
}

bool DamageLeafPage(const QString& path, const QString& object, QString* error) {
  const QString url = QStringLiteral("sqlite:") + path;
  // SQLite's own table of its pages tells which hold the object.
  const auto pages = SqlOnArchive(
      url, QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY pageno"), {object},
      error);
  const auto pageSize = pages ? SqlOnArchive(url, QStringLiteral("PRAGMA page_size"), {}, error) : std::nullopt;
  if (!pageSize) return false;
  if (pages->isEmpty() || pageSize->size() != 1) {
    *error = QStringLiteral("%1 has no leaf page of %2").arg(path, object);
    return false;
  }
  // Takes the middle leaf, such as index 2 of 5. SQLite numbers pages from 1, so page 7 of 4096
  // bytes starts at 6 * 4096 = 24576.
  const qint64 page = (*pages)[pages->size() / 2].toLongLong();
  const qint64 bytes = pageSize->constFirst().toLongLong();
  return OverwriteBytes(path, (page - 1) * bytes, bytes, '\xA5', error);
}

bool FlipRecordBits(const QString& url, qint64 id, std::initializer_list<std::pair<int, unsigned char>> flips,
                    QString* error) {
  const auto stored = SqlOnArchive(url, QStringLiteral("SELECT record_bytes FROM records WHERE id = ?"), {id}, error);
  if (!stored) return false;
  if (stored->size() != 1) {
    *error = QStringLiteral("no record %1 in %2").arg(id).arg(url);
    return false;
  }
  QByteArray bytes = stored->constFirst().toByteArray();
  // The flips work on a copy, so a bad offset leaves the stored record unchanged even after
  // earlier flips. XOR inverts just the bits that are set: 0x41 with 0x01 becomes 0x40.
  for (const auto& [offset, bits] : flips) {
    if (offset < 0 || offset >= bytes.size()) {
      *error = QStringLiteral("offset %1 is outside record %2").arg(offset).arg(id);
      return false;
    }
    bytes[offset] = static_cast<char>(static_cast<unsigned char>(bytes[offset]) ^ bits);
  }
  return SqlOnArchive(url, QStringLiteral("UPDATE records SET record_bytes = ? WHERE id = ?"), {bytes, id}, error)
      .has_value();
}

}  // namespace vordane::test
