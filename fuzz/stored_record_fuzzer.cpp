// The archive's decoder of a stored record on arbitrary bytes, and the columns the archive makes of the
// record: only 700 bytes are a record; its fields give back the bytes they came from (a step count
// outside 0..20 aside, which is read within it), and every column is made without fault.
#include <QByteArray>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "archive/archive.h"
#include "archive/archive_columns.h"

namespace {

constexpr std::size_t kStepCountAt = 652;  // after the date, the time and the 20 entries' fields

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const std::optional<vordane::LogRecord> record = vordane::DecodeStoredRecord(bytes);
  if (record.has_value() != (size == vordane::kLogRecordBytes)) std::abort();
  if (!record) return 0;
  const vordane::LogRecordBytes again = vordane::EncodeLogRecord(*record);
  const std::int32_t stepCount = qFromLittleEndian<qint32>(data + kStepCountAt);
  const std::size_t sameUpTo = stepCount >= 0 && stepCount <= vordane::kLogStepEntries ? size : kStepCountAt;
  if (!std::equal(again.begin(), again.begin() + static_cast<std::ptrdiff_t>(sameUpTo), data) ||
      !std::equal(again.begin() + kStepCountAt + 4, again.end(), data + kStepCountAt + 4)) {
    std::abort();
  }
  const QVariantList values = vordane::RecordValues(QStringLiteral("DEVICE"), std::span(&*record, 1));
  if (values.isEmpty()) std::abort();
  (void)vordane::ArchiveDateText(*record);
  (void)vordane::ArchiveTimeText(*record);
  return 0;
}
