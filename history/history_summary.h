#pragma once
// The history window's summary line: "1,234 件中 567 件を表示　良品率 98.50%". Numbers are grouped by
// thousands with commas whatever the locale.

#include <QString>
#include <optional>

#include "archive/archive_query.h"

namespace vordane {

// What the table and each chart say when no record passes the filter.
inline QString NoRecordsText() { return QString::fromUtf8("条件に合う記録はありません"); }

// 1234567 → "1,234,567".
QString GroupedNumber(qint64 value);

// `all`: the archive's records; `shown`: those that pass the filter; `shownTally`: their results. Either
// is nullopt while it is being counted: "--" in its place (as for the yield of no records).
// The filter in words, for the titles of the charts: "装置 DEVICE-A・1: LED-A・2023-04-01～2023-04-03・NG・
// 機種名に「led」を含む"; what is not chosen reads "全装置", "全機種", "全期間", "すべての結果". Control
// characters of names and the text are shown as \xNN.
QString FilterText(const ArchiveFilter& filter);

QString HistorySummaryText(qint64 all, const std::optional<qint64>& shown, const std::optional<Tally>& shownTally);

}  // namespace vordane
