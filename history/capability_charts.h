#pragma once
// The two charts of a step of the capability table, in plain values and drawn with Qt Charts: the
// histogram of its values in the 20 bins between its limits and the bins below and above them, with the
// normal curve of their mean and σ and the limits; and its trend (capability_trend.h) with the center
// line, the control limits and the limits. The record picked in the history's table, when it has the
// step, is marked on both.

#include <QDate>
#include <QString>
#include <array>
#include <optional>

#include "archive/step_statistics.h"
#include "history/capability_trend.h"

class QChart;

namespace vordane {

// "工程 2 の電流" for entry 1's current.
QString StepQuantityName(const StepKey& step);
// "電流(mA)" or "電圧(V)".
QString QuantityAxisTitle(StepQuantity quantity);
// The decimals a quantity's values are shown with, as the device log shows them: 1 for a current,
// 2 for a voltage.
int QuantityDecimals(StepQuantity quantity);

struct HistogramChart {
  QString title;        // the step and its limits
  QString figuresText;  // its count, mean, σ and Cpk, on a smaller line
  QString filterText;
  QString emptyText;  // instead of the bars: no value, or limits that have no bins
  QString axisTitle;
  int decimals = 1;  // of the value axis's labels
  double low = 0;    // the limits
  double high = 0;
  std::array<qint64, kStepBins> bins{};
  qint64 values = 0;
  std::optional<double> mean;
  std::optional<double> sd;
  std::optional<double> picked;  // the picked record's value
};

struct TrendChart {
  QString title;
  QString figuresText;  // the center line and the control limits
  QString filterText;
  QString emptyText;
  QString axisTitle;
  QString categoryTitle;
  StepTrend trend;
  std::optional<double> low;  // the limits, when finite
  std::optional<double> high;
  int pickedPoint = -1;  // the picked record's day or week, and its value
  double pickedValue = 0;
};

// The charts of `step` for what the archive gave; `picked` is the picked record's value of the step and
// its date (nullopt when no record is picked or it has not the step).
HistogramChart HistogramChartOf(const StepKey& step, const StepHistogram& histogram, const QString& filterText,
                                std::optional<float> picked);
TrendChart TrendChartOf(const StepKey& step, const std::vector<StepDay>& days, const QString& filterText,
                        const std::optional<std::pair<QDate, float>>& picked);

void DrawHistogram(QChart& chart, const HistogramChart& drawn);
void DrawTrend(QChart& chart, const TrendChart& drawn);

}  // namespace vordane
