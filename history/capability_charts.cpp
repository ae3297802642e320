/*
 * Turns a step's statistics into its histogram and its trend chart in two stages.
 * HistogramChartOf() and TrendChartOf() work out plain values and texts without touching a QChart;
 * DrawHistogram() and DrawTrend() then put those values on one. Both drawing functions call
 * ClearForDrawing() first and stop there when emptyText is set, so the later steps may count on
 * usable limits or on at least one trend point. Axes go into the chart before the series that are
 * attached to them, and the legend is trimmed last, once a series has its marker.
 */
#include "history/capability_charts.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QStringList>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "history/bar_chart.h"
#include "history/chart_view.h"
#include "history/history_steps.h"
#include "history/history_summary.h"
#include "text/number_text.h"

namespace vordane {
namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

const QColor kWithinColor(0x42, 0x7a, 0xb8);
const QColor kOutsideColor(0xef, 0x9a, 0x9a);
const QColor kCurveColor(0x2e, 0x2e, 0x2e);
const QColor kLimitColor(0xb7, 0x1c, 0x1c);
const QColor kCenterColor(0x2e, 0x7d, 0x32);
const QColor kControlColor(0xef, 0x6c, 0x00);
const QColor kPickedColor(0x8e, 0x24, 0xaa);
// Points of the normal curve across the chart.
constexpr int kCurvePoints = 120;
// At most this many of the trend's days or weeks are labelled.
constexpr qsizetype kMostTrendLabels = 12;

// Rounds as a single-precision value, with the decimals that QuantityDecimals() gives for the
// quantity.
QString LimitText(double value, StepQuantity quantity) {
  return QString::fromStdString(FormatFloatExact(static_cast<float>(value), QuantityDecimals(quantity)));
}

// Two decimals more than a single value gets, since a mean or σ is finer than the readings: a mean
// of 12.3456 mA becomes "12.346".
QString StatisticText(double value, StepQuantity quantity) {
  return QString::number(value, 'f', QuantityDecimals(quantity) + 2);
}

QPen Pen(const QColor& color, qreal width, Qt::PenStyle style = Qt::SolidLine) {
  QPen pen(color);
  pen.setWidthF(width);
  pen.setStyle(style);
  return pen;
}

QLineSeries* Line(const QString& name, const QPen& pen, const QList<QPointF>& points) {
  auto* line = new QLineSeries;
  line->setName(name);
  line->setPen(pen);
  line->append(points);
  return line;
}

// The series has to be in the chart before attachAxis() works, and so do both axes; callers add
// the axes beforehand. The chart owns the series from addSeries() on.
void Attach(QChart& chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y) {
  chart.addSeries(series);
  series->attachAxis(x);
  series->attachAxis(y);
}

// A second series of a kind the legend names once already.
void Unnamed(QChart& chart, QAbstractSeries* series) {
  // Call it after Attach(): the legend has no marker for a series that is not in the chart. The
  // series itself stays drawn.
  for (QLegendMarker* marker : chart.legend()->markers(series)) marker->setVisible(false);
}

// The bars of `bins` from `first` to `last` as one filled outline from x0 on, each `width` wide.
QAreaSeries* Bars(const QString& name, const QColor& color, const std::array<qint64, kStepBins>& bins, int first,
                  int last, double x0, double width) {
  auto* outline = new QLineSeries;
  // Four corners per bin, going down to 0 on both sides, so that neighbouring bars stay apart as
  // steps of one outline. `first` sits at x0 whatever its index: with first = 1 and x0 at the low
  // limit, bin 3 starts two widths above that limit.
  for (int bin = first; bin <= last; ++bin) {
    const double left = x0 + width * (bin - first);
    const auto height = static_cast<qreal>(bins[static_cast<std::size_t>(bin)]);
    outline->append(left, 0);
    outline->append(left, height);
    outline->append(left + width, height);
    outline->append(left + width, 0);
  }
  // Without a lower series the area is filled down to the x axis.
  auto* area = new QAreaSeries(outline);
  area->setName(name);
  area->setColor(color);
  area->setBorderColor(color.darker(130));
  return area;
}

QString HistogramFigures(const StepKey& step, const StepHistogram& histogram) {
  // A figure that FiguresOf() leaves unset is dropped from the text and not shown as 0.
  const StepFigures figures = FiguresOf(histogram.moments, step.limits);
  QStringList parts = {u("%1 件").arg(GroupedNumber(histogram.moments.values))};
  if (figures.mean) parts.append(u("平均 ") + StatisticText(*figures.mean, step.quantity));
  if (figures.sd) parts.append(u("σ ") + StatisticText(*figures.sd, step.quantity));
  if (figures.cp) parts.append(u("Cp ") + QString::number(*figures.cp, 'f', 2));
  if (figures.cpk) parts.append(u("Cpk ") + QString::number(*figures.cpk, 'f', 2));
  // Counted apart from moments.values, and mentioned when there is at least one.
  if (histogram.moments.notFinite > 0) parts.append(u("数値でない値 %1 件").arg(histogram.moments.notFinite));
  return parts.join(u("　"));
}

}  // namespace

QString StepQuantityName(const StepKey& step) {
  return StepName(step.entry) + (step.quantity == StepQuantity::Current ? u(" の電流") : u(" の電圧"));
}

QString QuantityAxisTitle(StepQuantity quantity) {
  return quantity == StepQuantity::Current ? u("電流(mA)") : u("電圧(V)");
}

int QuantityDecimals(StepQuantity quantity) { return quantity == StepQuantity::Current ? 1 : 2; }

// Fills in the limits and bins even when emptyText is set; DrawHistogram() does not read them
// then.
HistogramChart HistogramChartOf(const StepKey& step, const StepHistogram& histogram, const QString& filterText,
                                std::optional<float> picked) {
  HistogramChart chart;
  chart.title = u("%1　下限 %2 / 上限 %3")
                    .arg(StepQuantityName(step), LimitText(step.limits.low(), step.quantity),
                         LimitText(step.limits.high(), step.quantity));
  chart.figuresText = HistogramFigures(step, histogram);
  chart.filterText = filterText;
  chart.axisTitle = QuantityAxisTitle(step.quantity);
  chart.decimals = QuantityDecimals(step.quantity);
  chart.low = step.limits.low();
  chart.high = step.limits.high();
  chart.bins = histogram.bins;
  chart.values = histogram.moments.values;
  const StepFigures figures = FiguresOf(histogram.moments, step.limits);
  chart.mean = figures.mean;
  chart.sd = figures.sd;
  // A NaN or infinite value gets no marker, as it has no place on the value axis.
  if (picked && std::isfinite(*picked)) chart.picked = *picked;
  // Having no values is tested first and wins over unusable limits. When neither text is set, high
  // is above low and DrawHistogram() gets a bin width above zero.
  if (histogram.moments.values == 0) {
    chart.emptyText = NoRecordsText();
  } else if (!step.limits.ordered()) {
    chart.emptyText = u("下限と上限が有限の数で下限 < 上限でないため、ヒストグラムはありません");
  }
  return chart;
}

TrendChart TrendChartOf(const StepKey& step, const std::vector<StepDay>& days, const QString& filterText,
                        const std::optional<std::pair<QDate, float>>& picked) {
  TrendChart chart;
  // Comes first because the titles below depend on whether the trend chose days or weeks.
  chart.trend = TrendOf(days, step.limits);
  chart.filterText = filterText;
  chart.axisTitle = QuantityAxisTitle(step.quantity);
  chart.categoryTitle = DayAxisTitle(chart.trend.grouping);
  chart.title =
      (chart.trend.grouping == DayGrouping::Day ? u("%1 の日別平均") : u("%1 の週別平均")).arg(StepQuantityName(step));
  QStringList figures;
  if (chart.trend.center) figures.append(u("中心線 ") + StatisticText(*chart.trend.center, step.quantity));
  // TrendOf() sets both control limits together, so testing the upper one covers the lower one
  // too.
  if (chart.trend.upperControl) {
    figures.append(u("管理限界 ") + StatisticText(*chart.trend.lowerControl, step.quantity) + u("～") +
                   StatisticText(*chart.trend.upperControl, step.quantity));
  }
  chart.figuresText = figures.join(u("　"));
  // Each limit is taken on its own, so a step with one finite limit still shows that line. Unlike
  // the histogram, the trend does not need the limits to be in order.
  if (std::isfinite(step.limits.low())) chart.low = step.limits.low();
  if (std::isfinite(step.limits.high())) chart.high = step.limits.high();
  if (picked && std::isfinite(picked->second)) {
    // Stays -1 when the picked date falls in no point of the trend; pickedValue is set all the
    // same, so readers must test pickedPoint.
    chart.pickedPoint = TrendPointAt(chart.trend, picked->first);
    chart.pickedValue = picked->second;
  }
  if (chart.trend.points.empty()) chart.emptyText = NoRecordsText();
  return chart;
}

void DrawHistogram(QChart& chart, const HistogramChart& drawn) {
  ClearForDrawing(chart, drawn.title, {drawn.figuresText, drawn.filterText}, drawn.emptyText);
  if (!drawn.emptyText.isEmpty()) return;
  // One extra bin width on each side holds the outside bars. Limits 10 and 20 with 20 bins give a
  // width of 0.5 and an axis from 9.5 to 20.5.
  const double width = (drawn.high - drawn.low) / kStepBinsWithin;
  const double left = drawn.low - width;
  const double right = drawn.high + width;
  // Ticks at the limits and every fifth bin between them.
  auto* x = new QValueAxis;
  x->setRange(left, right);
  x->setTickType(QValueAxis::TicksDynamic);
  // Anchored at the low limit and not at the axis start, which lies one bin lower. Limits 10 and
  // 20 give ticks at 10, 12.5, 15, 17.5 and 20.
  x->setTickAnchor(drawn.low);
  x->setTickInterval(width * 5);
  // One decimal more than the values have, because ticks fall between the limits: a current's tick
  // reads "12.50".
  x->setLabelFormat(QStringLiteral("%.") + QString::number(drawn.decimals + 1) + QLatin1Char('f'));
  x->setTitleText(drawn.axisTitle);
  qreal most = 0;
  // The tallest bin sets the scale, the two outside bins included; the normal curve has no say in
  // it.
  for (const qint64 count : drawn.bins) most = std::max(most, static_cast<qreal>(count));
  const AxisTicks ticks = NiceTicks(most, true);
  auto* y = new QValueAxis;
  y->setRange(0, ticks.top);
  y->setTickCount(ticks.ticks);
  y->setLabelFormat(QStringLiteral("%d"));
  y->setTitleText(u("件数"));
  chart.addAxis(x, Qt::AlignBottom);
  chart.addAxis(y, Qt::AlignLeft);
  Attach(chart, Bars(u("範囲内"), kWithinColor, drawn.bins, 1, kStepBinsWithin, drawn.low, width), x, y);
  // The outside bars are one bin wide and touch the limits, however far out their values lie.
  QAreaSeries* below = Bars(u("範囲外"), kOutsideColor, drawn.bins, kBinBelow, kBinBelow, left, width);
  Attach(chart, below, x, y);
  QAreaSeries* above = Bars(u("範囲外"), kOutsideColor, drawn.bins, kBinAbove, kBinAbove, drawn.high, width);
  Attach(chart, above, x, y);
  // One legend entry for both sides.
  Unnamed(chart, above);
  // The curve divides by σ, so a σ of 0, when all values are equal, gets no curve.
  if (drawn.mean && drawn.sd && *drawn.sd > 0) {
    QList<QPointF> curve;
    // Turns the normal density into an expected count per bin, so that the curve is on the same
    // scale as the bars. 1000 values, a width of 0.5 and a σ of 1 give a peak of about 199.5.
    const double scale = static_cast<double>(drawn.values) * width / (*drawn.sd * std::sqrt(2.0 * std::numbers::pi));
    // Runs to kCurvePoints inclusive, so the curve reaches both edges of the axis.
    for (int i = 0; i <= kCurvePoints; ++i) {
      const double at = left + (right - left) * i / kCurvePoints;
      const double z = (at - *drawn.mean) / *drawn.sd;
      curve.append({at, scale * std::exp(-0.5 * z * z)});
    }
    Attach(chart, Line(u("正規分布"), Pen(kCurveColor, 1.5), curve), x, y);
  }
  const qreal top = ticks.top;
  Attach(chart, Line(u("規格"), Pen(kLimitColor, 2.0), {{drawn.low, 0}, {drawn.low, top}}), x, y);
  QLineSeries* upper = Line(u("規格"), Pen(kLimitColor, 2.0), {{drawn.high, 0}, {drawn.high, top}});
  Attach(chart, upper, x, y);
  Unnamed(chart, upper);
  if (drawn.picked) {
    // A value off the axis is marked at its edge: with limits 10 and 20, a picked 30 is drawn at
    // 20.5.
    const double at = std::clamp(*drawn.picked, left, right);
    Attach(chart, Line(u("選んだ記録"), Pen(kPickedColor, 2.0, Qt::DashLine), {{at, 0}, {at, top}}), x, y);
  }
}

void DrawTrend(QChart& chart, const TrendChart& drawn) {
  ClearForDrawing(chart, drawn.title, {drawn.figuresText, drawn.filterText}, drawn.emptyText);
  // From here on there is at least one point, which points.front() needs, and trend.center is set,
  // which the center line dereferences.
  if (!drawn.emptyText.isEmpty()) return;
  const std::vector<TrendPoint>& points = drawn.trend.points;
  const auto count = static_cast<qsizetype>(points.size());
  // The value axis holds the means, the control limits, the limits and the picked value.
  double least = points.front().mean;
  double most = least;
  const auto widen = [&](const std::optional<double>& value) {
    if (!value) return;
    least = std::min(least, *value);
    most = std::max(most, *value);
  };
  for (const TrendPoint& point : points) widen(point.mean);
  widen(drawn.trend.upperControl);
  widen(drawn.trend.lowerControl);
  widen(drawn.low);
  widen(drawn.high);
  // Guarded because pickedValue is 0 by default and would otherwise pull the axis down to zero.
  if (drawn.pickedPoint >= 0) widen(drawn.pickedValue);
  // Keeps the range from being empty when all values are equal. Values from 10 to 20 give 9.5 to
  // 20.5, a lone 12 gives 11.4 to 12.6, and a lone 0 falls back on 1e-6.
  const double margin = most > least ? (most - least) * 0.05 : std::max(std::abs(most) * 0.05, 1e-6);
  auto* y = new QValueAxis;
  y->setRange(least - margin, most + margin);
  y->setTitleText(drawn.axisTitle);
  auto* x = new QCategoryAxis;
  // Division rounded up: 12 points label each one, 13 label every second (7 labels), 30 every
  // third (10 labels).
  const qsizetype every = (count + kMostTrendLabels - 1) / kMostTrendLabels;
  // Points stand at 0, 1, 2 and so on. Half a step is left free at both ends, so a single point
  // still has an axis of width 1.
  x->setStartValue(-0.5);
  for (qsizetype i = 0; i < count; i += every)
    x->append(points[static_cast<std::size_t>(i)].label, static_cast<qreal>(i));
  x->setRange(-0.5, static_cast<qreal>(count) - 0.5);
  // A category's label goes to its end value, which is the point's index, and not to the middle of
  // the category.
  x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  x->setGridLineVisible(false);
  x->setTitleText(drawn.categoryTitle);
  if (every > 1) x->setLabelsAngle(-90);
  chart.addAxis(x, Qt::AlignBottom);
  chart.addAxis(y, Qt::AlignLeft);
  const qreal from = -0.5;
  const qreal to = static_cast<qreal>(count) - 0.5;
  // Draws a horizontal line across the full axis and returns it, so that the caller can take a
  // second line of the same name out of the legend.
  const auto level = [&](const QString& name, const QPen& pen, double value) {
    QLineSeries* line = Line(name, pen, {{from, value}, {to, value}});
    Attach(chart, line, x, y);
    return line;
  };
  if (drawn.low) level(u("規格"), Pen(kLimitColor, 2.0), *drawn.low);
  if (drawn.high) {
    QLineSeries* upper = level(u("規格"), Pen(kLimitColor, 2.0), *drawn.high);
    // The upper limit keeps its legend entry when there is no lower one to stand for both.
    if (drawn.low) {
      Unnamed(chart, upper);
    }
  }
  if (drawn.trend.upperControl) {
    level(u("管理限界 ±3σ"), Pen(kControlColor, 1.5, Qt::DashLine), *drawn.trend.upperControl);
    QLineSeries* lower = level(u("管理限界 ±3σ"), Pen(kControlColor, 1.5, Qt::DashLine), *drawn.trend.lowerControl);
    Unnamed(chart, lower);
  }
  level(u("中心線"), Pen(kCenterColor, 1.5, Qt::DotLine), *drawn.trend.center);
  QList<QPointF> means;
  // One series per kind of point, as each has its own colour, size and legend entry.
  auto* usual = new QScatterSeries;
  usual->setName(u("平均"));
  auto* outside = new QScatterSeries;
  outside->setName(u("管理限界の外"));
  auto* run = new QScatterSeries;
  run->setName(u("中心線の片側に 7 点以上"));
  for (qsizetype i = 0; i < count; ++i) {
    // The test for outsideControl comes first, so a point that is also in a run is shown as
    // outside.
    const TrendPoint& point = points[static_cast<std::size_t>(i)];
    const QPointF at(static_cast<qreal>(i), point.mean);
    means.append(at);
    (point.outsideControl ? outside : point.inRun ? run : usual)->append(at);
  }
  // Attached before the markers, so that the points are drawn over the line.
  QLineSeries* line = Line(QString(), Pen(kWithinColor, 1.5), means);
  Attach(chart, line, x, y);
  Unnamed(chart, line);  // its points name it
  for (QScatterSeries* series : {usual, outside, run}) {
    series->setMarkerSize(series == usual ? 7 : 10);
    series->setColor(series == usual ? kWithinColor : series == outside ? kLimitColor : kControlColor);
    series->setBorderColor(series->color());
    Attach(chart, series, x, y);
    // An empty kind stays in the chart but gets no legend entry.
    if (series->count() == 0) Unnamed(chart, series);
  }
  if (drawn.pickedPoint >= 0) {
    auto* picked = new QScatterSeries;
    picked->setName(u("選んだ記録"));
    picked->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    picked->setMarkerSize(11);
    picked->setColor(kPickedColor);
    // Placed over its day or week at the record's own value, not at the mean of that point.
    picked->append(static_cast<qreal>(drawn.pickedPoint), drawn.pickedValue);
    Attach(chart, picked, x, y);
  }
}

}  // namespace vordane
