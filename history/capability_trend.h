#pragma once
// A step's trend: the mean of its values by day, or by week over more than a month, as a control chart
// of those means. The center line is the mean of all the values; the control limits lie 3σ either
// side of it, σ being the spread of the plotted means themselves, estimated from the average distance
// between neighbouring means (the moving range over d2 = 1.128), so that the chart asks whether the
// means move more than they did from one day to the next. A mean outside the control limits is marked,
// and so is each mean of a run of seven or more in a row on one side of the center line.

#include <QString>
#include <optional>
#include <vector>

#include "archive/step_statistics.h"
#include "history/day_groups.h"

namespace vordane {

struct TrendPoint {
  QDate start;  // the first day of the day or week
  QString label;
  qint64 values = 0;
  double mean = 0;
  bool outsideControl = false;
  bool inRun = false;  // one of seven or more in a row on one side of the center line
};

struct StepTrend {
  DayGrouping grouping = DayGrouping::Day;
  std::vector<TrendPoint> points;  // the days or weeks with values, in date order
  std::optional<double> center;
  std::optional<double> upperControl;  // with two points or more
  std::optional<double> lowerControl;
};

// A run this long on one side of the center line is marked.
inline constexpr int kTrendRun = 7;
// Spans of up to this many days are plotted by day, longer ones by week.
inline constexpr int kTrendDailyDays = kDailyDays;

StepTrend TrendOf(const std::vector<StepDay>& days, const StepLimits& limits);
// The point of `trend` whose day or week holds `date`; -1 when none does.
int TrendPointAt(const StepTrend& trend, const QDate& date);

}  // namespace vordane
