#pragma once
// The day chart's bars: the day summaries grouped by day, by week or by month, whichever keeps the bars
// few enough to read over the span of days shown.

#include <QDate>
#include <QString>
#include <vector>

#include "archive/archive_query.h"

namespace vordane {

enum class DayGrouping { Day, Week, Month };

struct DayGroup {
  // "4/1" for a day, "2023/4/3週" for the week from Monday 3 April 2023 (the year always: weeks span a
  // new year often), "2023/4" for a month; kUnknownDay for the records without a real date.
  QString label;
  Tally tally;
};

// At most this many days are a bar each; at most this many weeks a bar each; longer spans go by month.
inline constexpr int kDailyDays = 31;
inline constexpr int kWeeklyDays = 26 * 7;

// By the span from the first real day to the last.
DayGrouping GroupingFor(const std::vector<DaySummary>& days);
// `days` in date order, the unknown day last, as the archive gives them: one group per day, week or
// month from the first real day's to the last's (those without records too), and the unknown day as a
// group of its own after them.
std::vector<DayGroup> GroupDays(const std::vector<DaySummary>& days, DayGrouping grouping);
// The first day of the day, week (from Monday) or month `date` falls in, and that group's label as above.
QDate DayGroupStart(const QDate& date, DayGrouping grouping);
QString DayGroupLabel(const QDate& start, DayGrouping grouping);
// "日付（日ごと）" and so on, for the date axis's title.
QString DayAxisTitle(DayGrouping grouping);
// "日別良品率", "週別良品率" or "月別良品率", for the chart's title.
QString DayChartTitle(DayGrouping grouping);

}  // namespace vordane
