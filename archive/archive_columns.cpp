#include "archive/archive_columns.h"

#include <QDate>
#include <QStringList>
#include <array>
#include <cstring>

#include "text/number_text.h"
#include "text/shift_jis.h"

namespace vordane {
namespace {

// What one row is made from.
struct RowSource {
  int version;  // of the schema
  const ArchivedDevice& device;
  const LogRecord& record;
  const LogRecordBytes& bytes;
};

struct StoredColumn {
  const char* name;
  int sinceVersion;
  QVariant (*value)(const RowSource& row);
  bool fromBytes = false;  // the digest and the bytes themselves, not a query column
};

QByteArray BytesOf(const LogRecordBytes& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// In binding order; the digest at kDigestValue.
const StoredColumn kStoredColumns[] = {
    {"device", 1, [](const RowSource& row) { return QVariant(row.device.name); }},
    {"digest", 1, [](const RowSource& row) { return QVariant(RecordDigest(row.bytes)); }, true},
    {"record_bytes", 1, [](const RowSource& row) { return QVariant(BytesOf(row.bytes)); }, true},
    // Before version 5 every record had its date, real or not.
    {"rec_date", 1,
     [](const RowSource& row) {
       return QVariant(row.version >= 5 ? StoredDateText(row.record) : ArchiveDateText(row.record));
     }},
    {"rec_time", 1, [](const RowSource& row) { return QVariant(ArchiveTimeText(row.record)); }},
    {"model_slot", 1, [](const RowSource& row) { return QVariant(row.record.modelIndex); }},
    {"model_name", 1, [](const RowSource& row) { return QVariant(FromShiftJis(row.record.ModelNameText())); }},
    {"result", 1, [](const RowSource& row) { return QVariant(row.record.result); }},
    {"record_no", 1, [](const RowSource& row) { return QVariant(row.record.no); }},
    {"record_count", 1, [](const RowSource& row) { return QVariant(row.record.count); }},
    {"record_sum", 1, [](const RowSource& row) { return QVariant(row.record.sum); }},
    {"step_count", 1, [](const RowSource& row) { return QVariant(row.record.StepEntries()); }},
    {"ng_steps", 2, [](const RowSource& row) { return QVariant(NgStepBits(row.record)); }},
    {"device_serial", 5, [](const RowSource& row) { return QVariant(row.device.serial); }},
};

}  // namespace

QString ArchiveDateText(const LogRecord& record) {
  return QString::fromStdString(FormatC("%04d-%02d-%02d", record.year + 1980, record.month, record.day));
}

QString ArchiveTimeText(const LogRecord& record) {
  return QString::fromStdString(FormatC("%02d:%02d:%02d", record.hour, record.minute, record.second));
}

bool HasRealDateAndTime(const LogRecord& record) {
  // The device counts years from 1980: its year 0 is a clock that was never set (or lost its setting),
  // and a year before it none at all.
  if (record.year < 1) return false;
  const int year = record.year + 1980;
  const bool timeOfDay = record.hour >= 0 && record.hour <= 23 && record.minute >= 0 && record.minute <= 59 &&
                         record.second >= 0 && record.second <= 59;
  return timeOfDay && year >= 1 && year <= 9999 && QDate::isValid(year, record.month, record.day);
}

QString StoredDateText(const LogRecord& record) {
  return HasRealDateAndTime(record) ? ArchiveDateText(record) : QStringLiteral("");  // empty, not NULL
}

std::int32_t NgStepBits(const LogRecord& record) {
  std::uint32_t bits = 0;
  for (int s = 1; s < record.StepEntries(); ++s) {
    if (record.stepResult[static_cast<std::size_t>(s)] != 0) bits |= 1u << s;
  }
  return static_cast<std::int32_t>(bits);
}

QByteArray RecordDigest(std::span<const std::uint8_t> bytes) {
  std::array<std::uint8_t, kDigestBytes> digest{};
  if (!Sha256Into(bytes, digest)) return {};  // a digest that no stored one equals
  return QByteArray(reinterpret_cast<const char*>(digest.data()), static_cast<qsizetype>(digest.size()));
}

bool MatchesDigest(std::span<const std::uint8_t> bytes, const QByteArray& digest) {
  std::array<std::uint8_t, kDigestBytes> made{};
  return digest.size() == static_cast<qsizetype>(made.size()) && Sha256Into(bytes, made) &&
         std::memcmp(made.data(), digest.constData(), made.size()) == 0;
}

std::optional<LogRecord> DecodeStoredRecord(const QByteArray& bytes) {
  if (bytes.size() != kLogRecordBytes) return std::nullopt;
  return DecodeLogRecord(std::span<const std::uint8_t, kLogRecordBytes>(
      reinterpret_cast<const std::uint8_t*>(bytes.data()), kLogRecordBytes));
}

QString StoredRecordName(qint64 id, const ArchivedDevice& device, const QString& date, const QString& time) {
  return QStringLiteral("記録 %1（装置 %2、%3 %4）")
      .arg(QString::number(id), DeviceText(device), date.isEmpty() ? kUnknownDay : date, time);
}

QString DamagedRecordText(const QString& recordName) {
  return QStringLiteral("検査履歴が壊れています: %1のバイトが保存したときの SHA-256 と一致しません").arg(recordName);
}

QString WrongSizeRecordText(const QString& recordName, qsizetype size) {
  return QStringLiteral("検査履歴が壊れています: %1が %2 バイトです（記録は %3 バイト）").arg(recordName).arg(size).arg(kLogRecordBytes);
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
  const QString returning = version >= 9 ? QStringLiteral(" RETURNING digest") : QString();
  if (engine == ArchiveUrl::Engine::Sqlite) return QStringLiteral("INSERT OR IGNORE ") + insert + returning;
  return QStringLiteral("INSERT ") + insert + QStringLiteral(" ON CONFLICT (%1) DO NOTHING").arg(RecordKey(version)) +
         returning;
}

QString RecordKey(int version) {
  if (version >= 5) return QStringLiteral("device, device_serial, rec_date, rec_time, digest");
  if (version >= 4) return QStringLiteral("device, rec_date, rec_time, digest");
  return QStringLiteral("device, digest");
}

QVariantList RecordValues(int version, const ArchivedDevice& device, std::span<const LogRecord> records) {
  QVariantList values;
  values.reserve(static_cast<qsizetype>(records.size() * std::size(kStoredColumns)));
  for (const LogRecord& record : records) {
    const LogRecordBytes bytes = EncodeLogRecord(record);
    const RowSource row{version, device, record, bytes};
    for (const StoredColumn& column : kStoredColumns) {
      if (column.sinceVersion <= version) values.push_back(column.value(row));
    }
  }
  return values;
}

QStringList QueryColumnNames(int version) {
  QStringList names;
  for (const StoredColumn& column : kStoredColumns) {
    if (!column.fromBytes && column.sinceVersion <= version) names.push_back(QString::fromLatin1(column.name));
  }
  return names;
}

QVariantList QueryColumnValues(int version, const ArchivedDevice& device, const LogRecord& record) {
  const LogRecordBytes none{};  // no query column reads the bytes
  const RowSource row{version, device, record, none};
  QVariantList values;
  for (const StoredColumn& column : kStoredColumns) {
    if (!column.fromBytes && column.sinceVersion <= version) values.push_back(column.value(row));
  }
  return values;
}

}  // namespace vordane
