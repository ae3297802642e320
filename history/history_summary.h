#pragma once
// The history window's summary line: "1,234 件中 567 件を表示　良品率 98.50%". Numbers are grouped by
// thousands with commas whatever the locale.

#include <QString>

#include "log/archive_query.h"

namespace vordane {

// 1234567 → "1,234,567".
QString GroupedNumber(qint64 value);

// `all`: the archive's records; `shown`: the tally of the records that pass the filter.
QString HistorySummaryText(qint64 all, const Tally& shown);

}  // namespace vordane
