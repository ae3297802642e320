#include "history/chart_view.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>

namespace vordane {
namespace {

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

}  // namespace

QChartView* NewChartView() {
  auto* view = new QChartView(new QChart);
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumSize(360, 220);
  return view;
}

void ClearChart(QChartView& view) { Cleared(*view.chart(), QString()); }

void DrawChart(QChartView& view, const BarChart& drawn) {
  QChart& chart = Cleared(*view.chart(), drawn.title);
  QAbstractBarSeries* bars = drawn.stacked ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                                           : static_cast<QAbstractBarSeries*>(new QBarSeries);
  for (const BarSet& drawnSet : drawn.sets) {
    auto* set = new QBarSet(drawnSet.label);
    set->setColor(drawnSet.color);
    set->append(drawnSet.values);
    bars->append(set);
  }
  chart.addSeries(bars);
  auto* categoryAxis = new QBarCategoryAxis;
  categoryAxis->append(drawn.categories);
  auto* countAxis = new QValueAxis;
  countAxis->setRange(0, std::max<qreal>(drawn.most, 1));
  countAxis->setLabelFormat(QStringLiteral("%d"));
  chart.addAxis(categoryAxis, Qt::AlignBottom);
  chart.addAxis(countAxis, Qt::AlignLeft);
  bars->attachAxis(categoryAxis);
  bars->attachAxis(countAxis);
  if (!drawn.line) return;

  auto* line = new QLineSeries;
  line->setName(drawn.line->name);
  for (qsizetype i = 0; i < drawn.line->values.size(); ++i) line->append(static_cast<qreal>(i), drawn.line->values[i]);
  chart.addSeries(line);
  auto* percentAxis = new QValueAxis;
  percentAxis->setRange(0, 100);
  chart.addAxis(percentAxis, Qt::AlignRight);
  line->attachAxis(categoryAxis);
  line->attachAxis(percentAxis);
}

}  // namespace vordane
