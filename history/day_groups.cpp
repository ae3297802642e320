#include "history/day_groups.h"

#include <QDate>

namespace vordane {
namespace {

QDate DateOf(const DaySummary& day) { return QDate::fromString(day.date, Qt::ISODate); }

// The first day of the group `date` falls in.
QDate GroupStart(const QDate& date, DayGrouping grouping) {
  switch (grouping) {
    case DayGrouping::Day:
      break;
    case DayGrouping::Week:
      return date.addDays(1 - date.dayOfWeek());
    case DayGrouping::Month:
      return QDate(date.year(), date.month(), 1);
  }
  return date;
}

QString GroupLabel(const QDate& start, DayGrouping grouping) {
  const QString day = QString::number(start.month()) + QLatin1Char('/') + QString::number(start.day());
  switch (grouping) {
    case DayGrouping::Day:
      break;
    case DayGrouping::Week:
      return day + QString::fromUtf8("週");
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
  const qint64 span = first.isValid() ? first.daysTo(last) + 1 : 0;
  return span <= kDailyDays ? DayGrouping::Day : span <= kWeeklyDays ? DayGrouping::Week : DayGrouping::Month;
}

std::vector<DayGroup> GroupDays(const std::vector<DaySummary>& days, DayGrouping grouping) {
  std::vector<DayGroup> groups;
  QDate current;
  for (const DaySummary& day : days) {
    const QDate date = DateOf(day);
    if (!date.isValid()) {
      groups.push_back({day.date, day.tally});
      current = QDate();
      continue;
    }
    const QDate start = GroupStart(date, grouping);
    if (groups.empty() || start != current) {
      groups.push_back({GroupLabel(start, grouping), {}});
      current = start;
    }
    Add(groups.back().tally, day.tally);
  }
  return groups;
}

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

}  // namespace vordane
