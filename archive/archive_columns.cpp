#include "archive/archive_columns.h"

#include <QStringList>
#include <openssl/sha.h>

#include "text/number_text.h"
#include "text/shift_jis.h"

namespace vordane {
namespace {

// What one row is made from.
struct RowSource {
  const QString& device;
  const LogRecord& record;
  const LogRecordBytes& bytes;
};

struct StoredColumn {
  const char* name;
  int sinceVersion;
  QVariant (*value)(const RowSource& row);
};

QByteArray BytesOf(const LogRecordBytes& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// In binding order.
const StoredColumn kStoredColumns[] = {
    {"device", 1, [](const RowSource& row) { return QVariant(row.device); }},
    {"digest", 1, [](const RowSource& row) { return QVariant(RecordDigest(row.bytes)); }},
    {"record_bytes", 1, [](const RowSource& row) { return QVariant(BytesOf(row.bytes)); }},
    {"rec_date", 1, [](const RowSource& row) { return QVariant(ArchiveDateText(row.record)); }},
    {"rec_time", 1, [](const RowSource& row) { return QVariant(ArchiveTimeText(row.record)); }},
    {"model_slot", 1, [](const RowSource& row) { return QVariant(row.record.modelIndex); }},
    {"model_name", 1, [](const RowSource& row) { return QVariant(FromShiftJis(row.record.ModelNameText())); }},
    {"result", 1, [](const RowSource& row) { return QVariant(row.record.result); }},
    {"record_no", 1, [](const RowSource& row) { return QVariant(row.record.no); }},
    {"record_count", 1, [](const RowSource& row) { return QVariant(row.record.count); }},
    {"record_sum", 1, [](const RowSource& row) { return QVariant(row.record.sum); }},
    {"step_count", 1, [](const RowSource& row) { return QVariant(row.record.StepEntries()); }},
    {"ng_steps", 2, [](const RowSource& row) { return QVariant(NgStepBits(row.record)); }},
};

}  // namespace

QString ArchiveDateText(const LogRecord& record) {
  return QString::fromStdString(FormatC("%04d-%02d-%02d", record.year + 1980, record.month, record.day));
}

QString ArchiveTimeText(const LogRecord& record) {
  return QString::fromStdString(FormatC("%02d:%02d:%02d", record.hour, record.minute, record.second));
}

std::int32_t NgStepBits(const LogRecord& record) {
  std::uint32_t bits = 0;
  for (int s = 1; s < record.StepEntries(); ++s) {
    if (record.stepResult[static_cast<std::size_t>(s)] != 0) bits |= 1u << s;
  }
  return static_cast<std::int32_t>(bits);
}

// OpenSSL's SHA-256 uses the processor's SHA instructions where it has them; Qt's own one costs more
// than everything else a store does for a record.
QByteArray RecordDigest(const LogRecordBytes& bytes) {
  QByteArray digest(SHA256_DIGEST_LENGTH, Qt::Uninitialized);
  SHA256(bytes.data(), bytes.size(), reinterpret_cast<unsigned char*>(digest.data()));
  return digest;
}

std::optional<LogRecord> DecodeStoredRecord(const QByteArray& bytes) {
  if (bytes.size() != kLogRecordBytes) return std::nullopt;
  return DecodeLogRecord(
      std::span<const std::uint8_t, kLogRecordBytes>(reinterpret_cast<const std::uint8_t*>(bytes.data()), kLogRecordBytes));
}

QString InsertRecordStatement(ArchiveUrl::Engine engine, int version, int rows) {
  QStringList names;
  QStringList marks;
  for (const StoredColumn& column : kStoredColumns) {
    if (column.sinceVersion > version) continue;
    names.push_back(QString::fromLatin1(column.name));
    marks.push_back(QStringLiteral("?"));
  }
  const QString row = QStringLiteral("(") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
  QStringList values;
  for (int i = 0; i < rows; ++i) values.push_back(row);
  const QString insert = QStringLiteral("INTO records (%1) VALUES %2")
                             .arg(names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
  if (engine == ArchiveUrl::Engine::Sqlite) return QStringLiteral("INSERT OR IGNORE ") + insert;
  return QStringLiteral("INSERT ") + insert + QStringLiteral(" ON CONFLICT (%1) DO NOTHING")
      .arg(version >= 4 ? QString::fromLatin1(kRecordKey) : QStringLiteral("device, digest"));
}

QVariantList RecordValues(int version, const QString& device, std::span<const LogRecord> records) {
  QVariantList values;
  values.reserve(static_cast<qsizetype>(records.size() * std::size(kStoredColumns)));
  for (const LogRecord& record : records) {
    const LogRecordBytes bytes = EncodeLogRecord(record);
    const RowSource row{device, record, bytes};
    for (const StoredColumn& column : kStoredColumns) {
      if (column.sinceVersion <= version) values.push_back(column.value(row));
    }
  }
  return values;
}

}  // namespace vordane
