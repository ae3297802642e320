/*
 * Turns a decoded record and its device into one row of the records table, and a row's bytes back
 * into a record. One table of columns drives the insert's text, its bound values and the columns
 * that a check compares, so names and values keep one order. A record is encoded once per row, and
 * its digest is made from those same bytes, which a reader can later hash again to see whether
 * they changed.
 */
#include "archive/archive_columns.h"

#include <QDate>
#include <QStringList>
#include <array>
#include <cstring>
#include <memory>
#ifdef Q_OS_WIN
#include <QCryptographicHash>
#else
#include <openssl/evp.h>
#endif

#include "text/number_text.h"
#include "text/shift_jis.h"

namespace vordane {
namespace {

// What one row is made from.
struct RowSource {
  // References only: a row source must not outlive the device, record and bytes it was made from.
  const ArchivedDevice& device;
  const LogRecord& record;
  const LogRecordBytes& bytes;
};

// One entry puts a column into the insert, its values and, unless fromBytes is set, the query
// columns.
struct StoredColumn {
  const char* name;
  QVariant (*value)(const RowSource& row);
  bool fromBytes = false;  // the digest and the bytes themselves, not a query column
};

QByteArray BytesOf(const LogRecordBytes& bytes) {
  // This constructor copies the bytes, so the value stays good after the encoded buffer it came
  // from is gone.
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// In binding order; the digest at kDigestValue.
const StoredColumn kStoredColumns[] = {
    {"device", [](const RowSource& row) { return QVariant(row.device.name); }},
    {"digest", [](const RowSource& row) { return QVariant(RecordDigest(row.bytes)); }, true},
    {"record_bytes", [](const RowSource& row) { return QVariant(BytesOf(row.bytes)); }, true},
    {"rec_date", [](const RowSource& row) { return QVariant(StoredDateText(row.record)); }},
    {"rec_time", [](const RowSource& row) { return QVariant(ArchiveTimeText(row.record)); }},
    {"model_slot", [](const RowSource& row) { return QVariant(row.record.modelIndex); }},
    {"model_name", [](const RowSource& row) { return QVariant(FromShiftJis(row.record.ModelNameText())); }},
    {"result", [](const RowSource& row) { return QVariant(row.record.result); }},
    {"record_no", [](const RowSource& row) { return QVariant(row.record.no); }},
    {"record_count", [](const RowSource& row) { return QVariant(row.record.count); }},
    {"record_sum", [](const RowSource& row) { return QVariant(row.record.sum); }},
    {"step_count", [](const RowSource& row) { return QVariant(row.record.StepEntries()); }},
    {"ng_steps", [](const RowSource& row) { return QVariant(NgStepBits(row.record)); }},
    {"device_serial", [](const RowSource& row) { return QVariant(row.device.serial); }},
};

}  // namespace

QString ArchiveDateText(const LogRecord& record) {
  // Year 46, month 2, day 1 gives "2026-02-01". Without the zeros "2026-10-01" would sort before
  // "2026-2-01". Nothing is checked here: a month of 13 is printed as it stands.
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
  // The calendar refuses days such as 30 February. Years end at 9999 because a fifth digit would
  // break the text order: "10000-01-01" sorts before "2026-01-01".
  return timeOfDay && year >= 1 && year <= 9999 && QDate::isValid(year, record.month, record.day);
}

QString StoredDateText(const LogRecord& record) {
  // Qt binds a null QString as NULL, and by default a unique key takes two NULLs as different, so
  // the same undated record could be stored twice.
  return HasRealDateAndTime(record) ? ArchiveDateText(record) : QStringLiteral("");  // empty, not NULL
}

std::int32_t NgStepBits(const LogRecord& record) {
  std::uint32_t bits = 0;
  // Entry 0 is left out, so bit 0 stays clear. With 4 entries and codes other than 0 at steps 1
  // and 3, the bits are 2 + 8 = 10. The shift needs s below 32.
  for (int s = 1; s < record.StepEntries(); ++s) {
    if (record.stepResult[static_cast<std::size_t>(s)] != 0) bits |= 1u << s;
  }
  // A set bit 31 makes the stored number negative; the bit pattern is the same.
  return static_cast<std::int32_t>(bits);
}

#ifdef Q_OS_WIN
// The Windows build has no OpenSSL: Qt's SHA-256 gives the same 32 bytes.
bool Sha256Into(std::span<const std::uint8_t> bytes, std::span<std::uint8_t, kDigestBytes> digest) {
  const QByteArray made = QCryptographicHash::hash(
      QByteArrayView(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())),
      QCryptographicHash::Sha256);
  // The length is compared before the copy, which would read past the end of a shorter result.
  if (made.size() != static_cast<qsizetype>(digest.size())) return false;
  std::memcpy(digest.data(), made.constData(), digest.size());
  return true;
}
#else
namespace {

// Lets the unique_ptr give the context back through OpenSSL when its thread ends.
struct ContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

// OpenSSL's SHA-256 uses the processor's SHA instructions where it has them; Qt's own one costs more
// than everything else a store does for a record. The one-call SHA256() looks the algorithm up and makes
// a context anew for each record, which cost more than the hash of its 700 bytes: each thread keeps its
// own context, the algorithm fetched once.
bool Sha256Into(std::span<const std::uint8_t> bytes, std::span<std::uint8_t, kDigestBytes> digest) {
  // Made once, even when several threads arrive together, and shared by them all. A failed fetch
  // stays null, and then each call returns false.
  static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  thread_local const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
  unsigned int written = 0;
  // The init starts the kept context afresh, so nothing of the previous record, or of a call that
  // failed halfway, enters this hash. On false the digest's content means nothing.
  return sha256 && context && EVP_DigestInit_ex2(context.get(), sha256, nullptr) == 1 &&
         EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) == 1 &&
         EVP_DigestFinal_ex(context.get(), digest.data(), &written) == 1 && written == kDigestBytes;
}
#endif

QByteArray RecordDigest(std::span<const std::uint8_t> bytes) {
  std::array<std::uint8_t, kDigestBytes> digest{};
  if (!Sha256Into(bytes, digest)) return {};  // a digest that no stored one equals
  return QByteArray(reinterpret_cast<const char*>(digest.data()), static_cast<qsizetype>(digest.size()));
}

bool MatchesDigest(std::span<const std::uint8_t> bytes, const QByteArray& digest) {
  std::array<std::uint8_t, kDigestBytes> made{};
  // The length goes first: memcmp reads 32 bytes of the stored digest, and one of another length,
  // such as an empty one, is refused without hashing.
  return digest.size() == static_cast<qsizetype>(made.size()) && Sha256Into(bytes, made) &&
         std::memcmp(made.data(), digest.constData(), made.size()) == 0;
}

// Looks at the length alone; whether the bytes are still those that were stored is for
// MatchesDigest() to tell.
std::optional<LogRecord> DecodeStoredRecord(const QByteArray& bytes) {
  if (bytes.size() != kLogRecordBytes) return std::nullopt;
  // A span of fixed size requires exactly that many bytes, so the test above has to come first.
  return DecodeLogRecord(std::span<const std::uint8_t, kLogRecordBytes>(
      reinterpret_cast<const std::uint8_t*>(bytes.data()), kLogRecordBytes));
}

QString StoredRecordName(qint64 id, const ArchivedDevice& device, const QString& date, const QString& time) {
  // One arg() call with all the texts fills the places in a single pass, so a "%2" inside a
  // device's name stays as it is.
  return QStringLiteral("記録 %1（装置 %2、%3 %4）")
      .arg(QString::number(id), DeviceText(device), date.isEmpty() ? kUnknownDay : date, time);
}

QString DamagedRecordText(const QString& recordName) {
  return QStringLiteral("検査履歴が壊れています: %1のバイトが保存したときの SHA-256 と一致しません").arg(recordName);
}

QString WrongSizeRecordText(const QString& recordName, qsizetype size) {
  return QStringLiteral("検査履歴が壊れています: %1が %2 バイトです（記録は %3 バイト）").arg(recordName).arg(size).arg(kLogRecordBytes);
}

// `rows` must be at least 1, or VALUES has nothing after it. Two rows of 14 columns give 28 marks,
// which RecordValues() for two records fills in the same order.
QString InsertRecordStatement(ArchiveUrl::Engine engine, int rows) {
  QStringList names;
  QStringList marks;
  for (const StoredColumn& column : kStoredColumns) {
    names.push_back(QString::fromLatin1(column.name));
    marks.push_back(QStringLiteral("?"));
  }
  const QString row = QStringLiteral("(") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
  QStringList values;
  for (int i = 0; i < rows; ++i) values.push_back(row);
  const QString insert = QStringLiteral("INTO records (%1) VALUES %2")
                             .arg(names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
  const QString returning = QStringLiteral(" RETURNING digest");
  if (engine == ArchiveUrl::Engine::Sqlite) return QStringLiteral("INSERT OR IGNORE ") + insert + returning;
  return QStringLiteral("INSERT ") + insert + QStringLiteral(" ON CONFLICT (%1) DO NOTHING").arg(RecordKey()) + returning;
}

// ON CONFLICT needs a unique index over these same columns, so a change here needs one there.
QString RecordKey() { return QStringLiteral("device, device_serial, rec_date, rec_time, digest"); }

QVariantList RecordValues(const ArchivedDevice& device, std::span<const LogRecord> records) {
  QVariantList values;
  values.reserve(static_cast<qsizetype>(records.size() * std::size(kStoredColumns)));
  for (const LogRecord& record : records) {
    // The digest and the stored bytes both come from this one encoding, so they agree.
    const LogRecordBytes bytes = EncodeLogRecord(record);
    const RowSource row{device, record, bytes};
    for (const StoredColumn& column : kStoredColumns) values.push_back(column.value(row));
  }
  return values;
}

QStringList QueryColumnNames() {
  QStringList names;
  for (const StoredColumn& column : kStoredColumns) {
    if (!column.fromBytes) names.push_back(QString::fromLatin1(column.name));
  }
  return names;
}

QVariantList QueryColumnValues(const ArchivedDevice& device, const LogRecord& record) {
  // A column that did read them would have to be marked fromBytes, or a check would compare the
  // row with a value made from zeros.
  const LogRecordBytes none{};  // no query column reads the bytes
  const RowSource row{device, record, none};
  QVariantList values;
  for (const StoredColumn& column : kStoredColumns) {
    if (!column.fromBytes) values.push_back(column.value(row));
  }
  return values;
}

}  // namespace vordane
