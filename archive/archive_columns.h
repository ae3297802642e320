#pragma once
// The columns stored beside each record's bytes, and their values for one record.

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <optional>
#include <span>

#include "device/log_record.h"
#include "archive/archive_query.h"
#include "archive/archive_url.h"

namespace vordane {

// The record's date as "YYYY-MM-DD" (year + 1980) and its time as "HH:MM:SS", so that text order is
// time order.
QString ArchiveDateText(const LogRecord& record);
QString ArchiveTimeText(const LogRecord& record);

// Whether the record's date is a day of the calendar after the device's year 0 (years 1981 to 9999) and
// its time one of that day (00:00:00 to 23:59:59). A device whose clock was never set or went wrong
// sends others.
bool HasRealDateAndTime(const LogRecord& record);
// What the rec_date column holds: ArchiveDateText() for a record with a real date and time, else the
// empty text, so that such records fall in no date range and are counted together, not as days.
QString StoredDateText(const LogRecord& record);

// Bit s set for each step entry s (1 .. StepEntries() - 1) whose OK/NG code is not 0.
std::int32_t NgStepBits(const LogRecord& record);

// SHA-256 of the bytes: of a record's, with the device, the key that keeps a record stored once, and
// what shows its stored bytes unchanged; of a read's, what shows its stored copy whole.
QByteArray RecordDigest(std::span<const std::uint8_t> bytes);
// Whether `digest` is the SHA-256 of `bytes`, without making a value of its own.
bool MatchesDigest(std::span<const std::uint8_t> bytes, const QByteArray& digest);
inline constexpr std::size_t kDigestBytes = 32;
// The SHA-256 of `bytes` into `digest`, by OpenSSL on Linux and Qt on Windows; false when they failed.
bool Sha256Into(std::span<const std::uint8_t> bytes, std::span<std::uint8_t, kDigestBytes> digest);

// The record kept in a row's bytes; nullopt for bytes of another length.
std::optional<LogRecord> DecodeStoredRecord(const QByteArray& bytes);

// How messages name a stored record: "記録 12（装置 LINE-1 (SN-1)、2026-01-01 06:00:00）", its number in
// the archive, its device, and the date and time its columns hold (kUnknownDay for the empty date).
QString StoredRecordName(qint64 id, const ArchivedDevice& device, const QString& date, const QString& time);
// Why a stored record whose bytes are not those its digest was made of is handed out to no one.
QString DamagedRecordText(const QString& recordName);
// The same for a stored record of `size` bytes, other than a record's.
QString WrongSizeRecordText(const QString& recordName, qsizetype size);

// The columns whose values keep a record stored once.
QString RecordKey();

// The insert of `rows` records that leaves out a record the archive has: "INSERT INTO records (...)
// VALUES (?, ...), ... ON CONFLICT (<RecordKey>) DO NOTHING" on a server; "INSERT OR IGNORE ..." on
// SQLite, where no row of it can fail otherwise, so that SQLite keeps no journal of the statement's own
// to undo it alone. It returns the digest of each record it inserted, whose steps the store then adds to
// the step summaries.
QString InsertRecordStatement(ArchiveUrl::Engine engine, int rows);
// The records' values, one record after the other, each in the insert statement's column order.
QVariantList RecordValues(const ArchivedDevice& device, std::span<const LogRecord> records);
// The place of the digest among one record's values.
inline constexpr int kDigestValue = 1;
// The query columns (all but the digest and the bytes), in the insert statement's order, and their
// values for one record: what a check compares a row's columns with.
QStringList QueryColumnNames();
QVariantList QueryColumnValues(const ArchivedDevice& device, const LogRecord& record);

}  // namespace vordane
