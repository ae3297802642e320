// A device's last read as a row of device_reads holds it, on arbitrary bytes: the first 8 bytes are its
// count, a flag byte says whether the digest is the rest's own SHA-256 or the next 32 bytes, the rest
// is its records. A read is built on only when it is whole; anything else is an empty damaged one.
#include <QByteArray>
#include <QtEndian>
#include <cstdint>
#include <cstdlib>

#include "archive/archive.h"
#include "archive/archive_columns.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  // Counts near the real ones, and some far from them.
  const qlonglong raw = qFromLittleEndian<qint64>(data);
  const qlonglong count = (data[8] & 2) != 0 ? raw : raw % 64;
  const bool ownDigest = (data[8] & 1) != 0;
  std::size_t at = 9;
  QByteArray digest;
  if (!ownDigest) {
    const std::size_t take = std::min<std::size_t>(32, size - at);
    digest = QByteArray(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(take));
    at += take;
  }
  const QByteArray records(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(size - at));
  if (ownDigest) {
    digest = vordane::RecordDigest({reinterpret_cast<const std::uint8_t*>(records.constData()),
                                    static_cast<std::size_t>(records.size())});
  }
  const vordane::StoredRead read = vordane::StoredReadFrom(count, records, digest);
  const bool whole = count >= 0 && count <= vordane::kMaxLogRecords &&
                     records.size() == count * static_cast<qlonglong>(vordane::kLogRecordBytes) &&
                     digest == vordane::RecordDigest({reinterpret_cast<const std::uint8_t*>(records.constData()),
                                                      static_cast<std::size_t>(records.size())});
  if (read.damaged == whole) std::abort();
  if (whole ? (read.bytes != records || read.count() != count) : !read.bytes.isEmpty()) std::abort();
  return 0;
}
