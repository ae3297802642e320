#pragma once
// What the archive's queries take and give: the record filter, the sort order of a page of records,
// and the rows of the summaries.

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

#include "device/log_record.h"

namespace vordane {

struct ArchiveFilter {
  std::optional<QDate> from;            // inspection date on or after
  std::optional<QDate> to;              // inspection date on or before
  std::optional<std::int32_t> modelSlot;  // zero-based, as the record holds it
  std::optional<QString> device;        // the device's name, exactly
  std::optional<std::int32_t> result;   // the record's overall code
  QString nameText;                     // part of the model name (case-insensitive in ASCII); empty: any
};

enum class RecordColumn { Taken, Device, ModelSlot, ModelName, Result, No, Count, Sum, StepCount };

struct RecordOrder {
  RecordColumn column = RecordColumn::Taken;
  bool descending = false;
};

struct ArchivedRecord {
  qint64 id = 0;  // the archive's own number; ties in the chosen order go by it
  QString device;
  LogRecord record;
};

struct Tally {
  qint64 total = 0;
  qint64 ok = 0;     // result 0
  qint64 ng = 0;     // result 1
  qint64 other = 0;  // any other result ("--" and codes the device should not send)
  double yield() const { return total == 0 ? 0.0 : static_cast<double>(ok) / static_cast<double>(total); }
};

struct DaySummary {
  QString date;  // YYYY-MM-DD
  Tally tally;
};

struct ModelSummary {
  std::int32_t slot = 0;  // zero-based
  QString name;
  Tally tally;
};

struct ArchivedModel {
  std::int32_t slot = 0;  // zero-based
  QString name;
};

struct StepSummary {
  int step = 0;        // 1..19, as the viewer numbers the step entries
  qint64 checked = 0;  // records that have this entry
  qint64 ng = 0;       // of those, the ones whose entry's OK/NG code is not 0
};

struct ArchiveStats {
  qint64 records = 0;
  QStringList devices;
  QString firstDate;  // YYYY-MM-DD, empty when the archive is empty
  QString lastDate;
};

}  // namespace vordane
