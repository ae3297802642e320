#include "history/chart_view.h"

#include <QCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace vordane {
namespace {

// At most this many categories are labelled (every second, third.. one when there are more), and
// their labels stand upright, so that each label has room for its whole text at any chart width.
constexpr qsizetype kMostLabels = 12;
// Whole numbers, led by a figure space (the labels are rich text): Qt Charts cuts a vertical axis's
// title to "..." when the widest label is narrower than "...", as one digit is.
const QString kCountFormat = QStringLiteral("&nbsp;&nbsp;%d");
// Steps of the value axis to aim at.
constexpr int kAimedSteps = 5;

// Empties the chart of its series and axes and gives it `title`.
QChart& Cleared(QChart& chart, const QString& title) {
  chart.removeAllSeries();
  for (QAbstractAxis* axis : chart.axes()) {
    chart.removeAxis(axis);
    delete axis;
  }
  chart.setTitle(title);
  return chart;
}

// The chart's title with smaller lines under it, each a line of its own (the title is rich text), and
// `emptyText` under them unless empty.
QString TitleText(const QString& title, const QStringList& lines, const QString& emptyText) {
  QString text = title.toHtmlEscaped();
  for (const QString& line : lines) {
    if (!line.isEmpty()) text += QStringLiteral("<br><small>") + line.toHtmlEscaped() + QStringLiteral("</small>");
  }
  if (!emptyText.isEmpty()) text += QStringLiteral("<br><br>") + emptyText.toHtmlEscaped();
  return text;
}

QString TitleText(const BarChart& drawn) {
  return TitleText(drawn.title, {drawn.filterText}, drawn.categories.isEmpty() ? drawn.emptyText : QString());
}

QValueAxis* ValueAxis(const QString& title, const AxisTicks& ticks, const QString& format) {
  auto* axis = new QValueAxis;
  axis->setRange(0, ticks.top);
  axis->setTickCount(ticks.ticks);
  axis->setLabelFormat(format);
  axis->setTitleText(title);
  return axis;
}

}  // namespace

AxisTicks NiceTicks(qreal most, bool whole) {
  const qreal reached = std::max<qreal>(most, 1);  // an axis of nothing but zeros still runs to 1
  const qreal aimed = reached / kAimedSteps;
  const qreal power = std::pow(10.0, std::floor(std::log10(aimed)));
  qreal step = power;
  for (const qreal factor : {2.0, 5.0, 10.0}) {
    if (step >= aimed) break;
    step = power * factor;
  }
  if (whole) step = std::max<qreal>(std::round(step), 1);
  const int steps = std::max(1, static_cast<int>(std::ceil(reached / step - 1e-9)));
  return {step * steps, steps + 1};
}

QChartView* NewChartView() {
  auto* view = new QChartView(new QChart);
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumSize(360, 220);
  return view;
}

void ClearChart(QChartView& view) { Cleared(*view.chart(), QString()); }

void ClearForDrawing(QChart& chart, const QString& title, const QStringList& lines, const QString& emptyText) {
  Cleared(chart, TitleText(title, lines, emptyText));
}

void DrawChart(QChart& chart, const BarChart& drawn) {
  Cleared(chart, TitleText(drawn));
  if (drawn.categories.isEmpty()) return;
  QAbstractBarSeries* bars = drawn.stacked ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                                           : static_cast<QAbstractBarSeries*>(new QBarSeries);
  for (const BarSet& drawnSet : drawn.sets) {
    auto* set = new QBarSet(drawnSet.label);
    set->setColor(drawnSet.color);
    set->setBorderColor(drawnSet.color);  // a bar thinner than its outline stays visible
    set->append(drawnSet.values);
    if (!drawnSet.tips.isEmpty()) {
      QObject::connect(set, &QBarSet::hovered, set, [tips = drawnSet.tips](bool on, int index) {
        if (on && index >= 0 && index < tips.size()) QToolTip::showText(QCursor::pos(), tips[index]);
        if (!on) QToolTip::hideText();
      });
    }
    bars->append(set);
  }
  bars->setBarWidth(0.8);
  chart.addSeries(bars);
  // Category i is at x = i; its label, when it has one, under its bar.
  auto* categoryAxis = new QCategoryAxis;
  const qsizetype count = drawn.categories.size();
  const qsizetype every = (count + kMostLabels - 1) / kMostLabels;
  categoryAxis->setStartValue(-0.5);
  // A category apart at the end is labelled, and the run's labels keep `every` bars away from it.
  const qsizetype run = drawn.lastApart ? count - 1 : count;
  for (qsizetype i = 0; i < run && (!drawn.lastApart || i + every <= run); i += every)
    categoryAxis->append(drawn.categories[i], static_cast<qreal>(i));
  if (drawn.lastApart) categoryAxis->append(drawn.categories[run], static_cast<qreal>(run));
  categoryAxis->setRange(-0.5, static_cast<qreal>(count) - 0.5);
  categoryAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  categoryAxis->setGridLineVisible(false);
  categoryAxis->setTitleText(drawn.categoryTitle);
  if (every > 1) categoryAxis->setLabelsAngle(-90);
  QValueAxis* valueAxis = ValueAxis(drawn.valueTitle, NiceTicks(drawn.most, !drawn.percent),
                                    drawn.percent ? QStringLiteral("%g") : kCountFormat);
  chart.addAxis(categoryAxis, Qt::AlignBottom);
  chart.addAxis(valueAxis, Qt::AlignLeft);
  bars->attachAxis(categoryAxis);
  bars->attachAxis(valueAxis);
  if (!drawn.line) return;

  auto* line = new QLineSeries;
  line->setName(drawn.line->name);
  for (qsizetype i = 0; i < drawn.line->values.size(); ++i) line->append(static_cast<qreal>(i), drawn.line->values[i]);
  chart.addSeries(line);
  QValueAxis* percentAxis = ValueAxis(drawn.line->axisTitle, {100, 6}, QStringLiteral("%d"));
  chart.addAxis(percentAxis, Qt::AlignRight);
  line->attachAxis(categoryAxis);
  line->attachAxis(percentAxis);
}

}  // namespace vordane
