#pragma once
// What the archive's queries take and give: the record filter, the sort order of a page of records,
// and the rows of the summaries.

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "device/log_record.h"

namespace vordane {

// A device as the archive tells devices apart: its name and the USB serial number of its port (empty
// when the port reported none, and for every record stored before serial numbers were kept). A name
// alone is a device without a serial number.
struct ArchivedDevice {
  // Both texts are kept empty rather than null: a null text would be stored and compared as SQL's NULL.
  ArchivedDevice(const QString& deviceName = {}, const QString& deviceSerial = {})
      : name(deviceName.isNull() ? QStringLiteral("") : deviceName),
        serial(deviceSerial.isNull() ? QStringLiteral("") : deviceSerial) {}
  QString name;
  QString serial;
  bool operator==(const ArchivedDevice&) const = default;
};

// "name (serial)", or the name alone for a device without a serial number.
inline QString DeviceText(const ArchivedDevice& device) {
  return device.serial.isEmpty() ? device.name : device.name + QStringLiteral(" (") + device.serial + QLatin1Char(')');
}

struct ArchivedModel {
  std::int32_t slot = 0;  // zero-based
  QString name;
  bool operator==(const ArchivedModel&) const = default;
};

// The overall results the history tells apart: 0 OK, 1 NG and every other code.
enum class ResultClass { Ok, Ng, Other };
inline ResultClass ResultClassOf(std::int32_t result) {
  return result == 0 ? ResultClass::Ok : result == 1 ? ResultClass::Ng : ResultClass::Other;
}

struct ArchiveFilter {
  std::optional<QDate> from;             // inspection date on or after (a record whose date is not real: never)
  std::optional<QDate> to;               // inspection date on or before
  std::optional<ArchivedModel> model;    // the model slot and name, exactly
  std::optional<ArchivedDevice> device;  // the device's name and serial number, exactly
  std::optional<ResultClass> result;     // the record's overall code
  QString nameText;                      // part of the model name (case-insensitive in ASCII); empty: any
};

enum class RecordColumn { Taken, Device, ModelSlot, ModelName, Result, No, Count, Sum, StepCount };

struct RecordOrder {
  RecordColumn column = RecordColumn::Taken;
  bool descending = false;
};

struct ArchivedRecord {
  qint64 id = 0;  // the archive's own number; ties in the chosen order go by it
  ArchivedDevice device;
  LogRecord record;
};

struct Tally {
  qint64 total = 0;
  qint64 ok = 0;     // result 0
  qint64 ng = 0;     // result 1
  qint64 other = 0;  // any other result (code 2 and codes the device should not send)
  double yield() const { return total == 0 ? 0.0 : static_cast<double>(ok) / static_cast<double>(total); }
};

// The day under which the records whose date or time is not a real one are counted, all together.
inline const QString kUnknownDay = QStringLiteral("日付不明");

struct DaySummary {
  QString date;  // YYYY-MM-DD, or kUnknownDay
  Tally tally;
};

struct ModelSummary {
  std::int32_t slot = 0;  // zero-based
  QString name;
  Tally tally;
};

struct StepSummary {
  int step = 0;        // the step entry, 1..19; shown to people as StepNumberOfEntry(step)
  qint64 checked = 0;  // records that have this entry
  qint64 ng = 0;       // of those, the ones whose entry's OK/NG code is not 0
};

struct ArchiveStats {
  qint64 records = 0;
  std::vector<ArchivedDevice> devices;  // in order of name, then serial number
  QString firstDate;                    // YYYY-MM-DD of the records with a real date; empty when there is none
  QString lastDate;
};

}  // namespace vordane
