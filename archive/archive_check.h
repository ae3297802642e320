#pragma once
// What a check of a whole archive finds (Archive::Check): each stored record against its digest and
// its query columns against its bytes, the day summaries recounted from the records, the lists of
// devices and models, each device's last read, and the engine's own check of its pages and indexes.

#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

namespace vordane {

struct ArchiveCheck {
  qint64 records = 0;      // records read and checked
  qint64 summaryRows = 0;  // day summary rows compared with the records
  QString engineCheck;     // what the engine's own check was, and that it said nothing else
  // Each names the record, summary row, device or model it concerns and says what is wrong, one line.
  std::vector<QString> findings;
  bool stopped = false;  // the check was stopped: what it found is of the records read until then
  bool holds() const { return !stopped && findings.empty(); }
};

// Told the records checked so far and how many there are; false to stop the check.
using CheckProgress = std::function<bool(qint64 done, qint64 total)>;

// What a rebuild of the day summaries changed: a line for each summary row that counted otherwise
// than the records, added or taken away.
struct SummaryRebuild {
  qint64 rows = 0;      // day summary rows after the rebuild
  qint64 stepRows = 0;  // step summary rows (by day) after it
  std::vector<QString> changes;
};

}  // namespace vordane
