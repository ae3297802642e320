#pragma once
// The columns stored beside each record's bytes, and their values for one record.

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <optional>
#include <span>

#include "device/log_record.h"
#include "archive/archive_url.h"

namespace vordane {

// The record's date as "YYYY-MM-DD" (year + 1980) and its time as "HH:MM:SS", so that text order is
// time order.
QString ArchiveDateText(const LogRecord& record);
QString ArchiveTimeText(const LogRecord& record);

// Bit s set for each step entry s (1 .. StepEntries() - 1) whose OK/NG code is not 0.
std::int32_t NgStepBits(const LogRecord& record);

// SHA-256 of the record's bytes: with the device's name, the key that keeps a record stored once.
QByteArray RecordDigest(const LogRecordBytes& bytes);

// The record kept in a row's bytes; nullopt for bytes of another length.
std::optional<LogRecord> DecodeStoredRecord(const QByteArray& bytes);

// The columns whose values keep a record stored once, from schema version 4 on (before it: device and
// digest).
inline constexpr const char* kRecordKey = "device, rec_date, rec_time, digest";

// The insert of `rows` records, with the columns that schema `version` has, that leaves out a record
// the archive has: "INSERT INTO records (...) VALUES (?, ...), ... ON CONFLICT (device, digest) DO
// NOTHING" on a server; "INSERT OR IGNORE ..." on SQLite, where no row of it can fail otherwise, so
// that SQLite keeps no journal of the statement's own to undo it alone.
QString InsertRecordStatement(ArchiveUrl::Engine engine, int version, int rows);
// The records' values, one record after the other, each in the insert statement's column order.
QVariantList RecordValues(int version, const QString& device, std::span<const LogRecord> records);

}  // namespace vordane
