/*
 * Turns day summaries into the bars of a date chart. GroupingFor() picks day, week or month from
 * the span of real dates, and GroupDays() then walks the summaries once, opening groups up to each
 * date's own and adding its tally to the last one. Both rely on the input's date order and sort
 * nothing. The label and title functions word the same grouping, so one DayGrouping has to go to
 * all of them for bars and titles to agree.
 */
#include "history/day_groups.h"

#include <QDate>

namespace vordane {
namespace {

// Text that is no ISO date gives an invalid QDate, by which the callers tell the unknown day.
QDate DateOf(const DaySummary& day) { return QDate::fromString(day.date, Qt::ISODate); }

// The first day of the group `date` falls in.
QDate GroupStart(const QDate& date, DayGrouping grouping) {
  switch (grouping) {
    case DayGrouping::Day:
      break;
    case DayGrouping::Week:
      // dayOfWeek() runs from 1 for Monday to 7 for Sunday: Wednesday 2023-04-05 moves by 1 - 3 =
      // -2 days to Monday the 3rd.
      return date.addDays(1 - date.dayOfWeek());
    case DayGrouping::Month:
      return QDate(date.year(), date.month(), 1);
  }
  return date;
}

// A day of the group after the one that starts on `start`.
QDate NextGroupDay(const QDate& start, DayGrouping grouping) {
  switch (grouping) {
    case DayGrouping::Day:
      break;
    case DayGrouping::Week:
      return start.addDays(7);
    case DayGrouping::Month:
      return start.addMonths(1);
  }
  return start.addDays(1);
}

QString GroupLabel(const QDate& start, DayGrouping grouping) {
  const QString day = QString::number(start.month()) + QLatin1Char('/') + QString::number(start.day());
  switch (grouping) {
    case DayGrouping::Day:
      break;
    case DayGrouping::Week:
      return QString::number(start.year()) + QLatin1Char('/') + day + QString::fromUtf8("週");
    case DayGrouping::Month:
      return QString::number(start.year()) + QLatin1Char('/') + QString::number(start.month());
  }
  return day;
}

void Add(Tally& sum, const Tally& more) {
  sum.total += more.total;
  sum.ok += more.ok;
  sum.ng += more.ng;
  sum.other += more.other;
}

}  // namespace

DayGrouping GroupingFor(const std::vector<DaySummary>& days) {
  QDate first;
  QDate last;
  for (const DaySummary& day : days) {
    const QDate date = DateOf(day);
    if (!date.isValid()) continue;
    if (!first.isValid()) first = date;
    last = date;
  }
  // Both ends count: 1 April to 1 May is 30 + 1 = 31 days and still goes by day, while 2 May makes
  // it weeks. Without a real date the span is 0, which goes by day too.
  const qint64 span = first.isValid() ? first.daysTo(last) + 1 : 0;
  return span <= kDailyDays ? DayGrouping::Day : span <= kWeeklyDays ? DayGrouping::Week : DayGrouping::Month;
}

std::vector<DayGroup> GroupDays(const std::vector<DaySummary>& days, DayGrouping grouping) {
  std::vector<DayGroup> groups;
  std::vector<DayGroup> unknown;
  QDate current;  // the first day of the last group
  for (const DaySummary& day : days) {
    const QDate date = DateOf(day);
    if (!date.isValid()) {
      // Held back until the dated groups are complete, since those must stay in unbroken date
      // order.
      unknown.push_back({day.date, day.tally});
      continue;
    }
    const QDate start = GroupStart(date, grouping);
    // Groups without records between two with records are bars of none, so that the axis runs evenly.
    while (!current.isValid() || current < start) {
      // The first group opens at `start` itself, later ones one step at a time: 4/3 followed by
      // 4/5 opens 4/4 with a zero tally, then 4/5.
      current = current.isValid() ? GroupStart(NextGroupDay(current, grouping), grouping) : start;
      groups.push_back({GroupLabel(current, grouping), {}});
    }
    // A date before the last group's start would be added here as well, which is why the days must
    // come in order.
    Add(groups.back().tally, day.tally);
  }
  groups.insert(groups.end(), unknown.begin(), unknown.end());
  return groups;
}

QDate DayGroupStart(const QDate& date, DayGrouping grouping) { return GroupStart(date, grouping); }

QString DayGroupLabel(const QDate& start, DayGrouping grouping) { return GroupLabel(start, grouping); }

QString DayAxisTitle(DayGrouping grouping) {
  switch (grouping) {
    case DayGrouping::Day:
      break;
    case DayGrouping::Week:
      return QString::fromUtf8("日付（週ごと、月曜から）");
    case DayGrouping::Month:
      return QString::fromUtf8("日付（月ごと）");
  }
  return QString::fromUtf8("日付（日ごと）");
}

QString DayChartTitle(DayGrouping grouping) {
  switch (grouping) {
    case DayGrouping::Day:
      break;
    case DayGrouping::Week:
      return QString::fromUtf8("週別良品率");
    case DayGrouping::Month:
      return QString::fromUtf8("月別良品率");
  }
  return QString::fromUtf8("日別良品率");
}

}  // namespace vordane
