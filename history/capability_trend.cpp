/*
 * Merges a step's daily moments into one point per day or week, then derives the center line, the
 * control limits and the runs from the points' means. TrendOf() goes over the days twice, first
 * for the span that decides the grouping and then to merge. It needs `days` in date order.
 * TrendPointAt() finds a date's point through the same DayGroupStart().
 */
#include "history/capability_trend.h"

#include <cmath>

namespace vordane {
namespace {

// d2 for ranges of two: the mean moving range of normal values is 1.128 σ.
constexpr double kMovingRangeD2 = 1.128;

}  // namespace

StepTrend TrendOf(const std::vector<StepDay>& days, const StepLimits& limits) {
  StepTrend trend;
  QDate first;
  QDate last;
  for (const StepDay& day : days) {
    const QDate date = QDate::fromString(day.date, Qt::ISODate);
    // Days without a valid date or without values are skipped in both passes, so each point has a
    // value and its mean can be dereferenced.
    if (!date.isValid() || day.moments.values == 0) continue;
    if (!first.isValid()) first = date;
    last = date;
  }
  if (!first.isValid()) return trend;
  // Both end days count: the 1st to the 3rd is 3 days.
  trend.grouping = first.daysTo(last) + 1 <= kTrendDailyDays ? DayGrouping::Day : DayGrouping::Week;
  StepMoments all;
  std::vector<StepMoments> moments;
  for (const StepDay& day : days) {
    const QDate date = QDate::fromString(day.date, Qt::ISODate);
    if (!date.isValid() || day.moments.values == 0) continue;
    const QDate start = DayGroupStart(date, trend.grouping);
    // Compares with the last point only, so days out of order would open a second point for the
    // same group.
    if (trend.points.empty() || trend.points.back().start != start) {
      trend.points.push_back({start, DayGroupLabel(start, trend.grouping)});
      moments.emplace_back();
    }
    moments.back().Merge(day.moments);
    all.Merge(day.moments);
  }
  for (std::size_t i = 0; i < trend.points.size(); ++i) {
    trend.points[i].values = moments[i].values;
    trend.points[i].mean = *FiguresOf(moments[i], limits).mean;
  }
  // The mean of all values, not of the points' means, so a day with 900 values weighs nine times
  // one with 100.
  trend.center = FiguresOf(all, limits).mean;
  if (trend.points.size() >= 2) {
    double ranges = 0;
    for (std::size_t i = 1; i < trend.points.size(); ++i)
      ranges += std::abs(trend.points[i].mean - trend.points[i - 1].mean);
    // Means of 10, 12 and 11 have ranges 2 and 1, averaging 1.5; σ is then about 1.33 and the
    // limits lie about 3.99 from the center.
    const double sigma = ranges / static_cast<double>(trend.points.size() - 1) / kMovingRangeD2;
    trend.upperControl = *trend.center + 3.0 * sigma;
    trend.lowerControl = *trend.center - 3.0 * sigma;
    for (TrendPoint& point : trend.points)
      point.outsideControl = point.mean > *trend.upperControl || point.mean < *trend.lowerControl;
  }
  // Runs on one side: a mean on the center line ends a run.
  for (std::size_t start = 0; start < trend.points.size();) {
    const auto side = [&](std::size_t i) {
      const double mean = trend.points[i].mean;
      return mean > *trend.center ? 1 : mean < *trend.center ? -1 : 0;
    };
    // At least one past `start`, so the loop moves on even from a mean on the center line.
    std::size_t end = start + 1;
    while (end < trend.points.size() && side(start) != 0 && side(end) == side(start)) ++end;
    if (side(start) != 0 && end - start >= static_cast<std::size_t>(kTrendRun)) {
      for (std::size_t i = start; i < end; ++i) trend.points[i].inRun = true;
    }
    start = end;
  }
  return trend;
}

int TrendPointAt(const StepTrend& trend, const QDate& date) {
  if (!date.isValid()) return -1;
  const QDate start = DayGroupStart(date, trend.grouping);
  for (std::size_t i = 0; i < trend.points.size(); ++i) {
    if (trend.points[i].start == start) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace vordane
